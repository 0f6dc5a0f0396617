/*
 * Edits the black lists and the favourites. Each add or remove first strips control characters
 * from the text, then looks it up in the list, changes the list in memory and saves only that list
 * at once. The ListEdit it returns carries the position of the change and the save outcome. When
 * nothing changes, nothing is saved and the position stays -1.
 */
#include "ListEditing.h"

#include "DataFileSet.h"

QString CleanListEntry(QStringView text) {
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        // Characters from U+0020 up are all kept, DEL and non-Latin ones included; "a\tb\r\n"
        // becomes "ab".
        if (c.unicode() >= 0x20)
            clean.append(c);
    }
    return clean;
}

IndexedTextList& BlackListOf(MainState& state, BlackListKind kind) {
    return kind == BlackListKind::National ? state.NationalList : state.MyList;
}

namespace {

SaveOutcome SaveBlackList(const MainState& state, BlackListKind kind) {
    return kind == BlackListKind::National ? SaveNationalList(state) : SaveMyList(state);
}

} // namespace

ListEdit AddBlackListEntry(MainState& state, BlackListKind kind, QStringView entry) {
    ListEdit edit;
    const QString clean = CleanListEntry(entry);
    IndexedTextList& list = BlackListOf(state, kind);
    // Cleaning happens before the duplicate check, so "x\n" counts as already listed when "X" is
    // there.
    if (clean.isEmpty() || list.contains(clean))
        return edit;
    list.append(clean);
    edit.changed = true;
    // Append always adds at the end, so the new entry's position is the last one.
    edit.index = list.size() - 1;
    edit.saved = SaveBlackList(state, kind);
    return edit;
}

ListEdit RemoveBlackListEntry(MainState& state, BlackListKind kind, QStringView entry) {
    ListEdit edit;
    IndexedTextList& list = BlackListOf(state, kind);
    // The look-up uses the cleaned text, so an entry typed with a trailing CR or LF still finds
    // the stored one.
    const qsizetype at = list.indexOf(CleanListEntry(entry));
    if (at < 0)
        return edit;
    list.removeAt(at);
    edit.changed = true;
    edit.index = at;
    edit.saved = SaveBlackList(state, kind);
    return edit;
}

ListEdit AddFavourite(MainState& state, QStringView prefix, QStringView text) {
    ListEdit edit;
    const QString clean = CleanListEntry(text);
    if (clean.isEmpty())
        return edit;
    const QString entry = prefix.toString() + clean;
    if (state.Favourites.contains(entry))
        return edit;
    state.Favourites.append(entry);
    edit.changed = true;
    edit.index = state.Favourites.size() - 1;
    edit.saved = SaveFavorites(state);
    return edit;
}

ListEdit RemoveFavourite(MainState& state, QStringView text) {
    ListEdit edit;
    // No prefix is added here, so the caller must pass the entry whole, as in "E= name".
    const qsizetype at = state.Favourites.indexOf(CleanListEntry(text));
    if (at < 0)
        return edit;
    state.Favourites.removeAt(at);
    edit.changed = true;
    edit.index = at;
    edit.saved = SaveFavorites(state);
    return edit;
}
