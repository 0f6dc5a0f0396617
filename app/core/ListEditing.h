// Teaching Qor through its lists: the user's black list, the general black list and the
// favourites. Each change goes to the list of the state and is saved at once; look-ups use the
// lists' case-folded index, never a scan.
#pragma once

#include "DataFiles.h"
#include "MainState.h"

#include <QString>
#include <QStringView>

// An entry as the line-based files can keep it: every character below 0x20 (CR, LF, NUL, 0x1A
// and the other controls) is dropped.
QString CleanListEntry(QStringView text);

enum class BlackListKind { Mine, National };

IndexedTextList& BlackListOf(MainState& state, BlackListKind kind);

// The outcome of one edit of a list: whether the list changed, and how its save went.
struct ListEdit {
    bool changed = false;
    // Position of the entry added or removed (-1 when nothing changed).
    qsizetype index = -1;
    SaveOutcome saved;
};

// `BLNAdicionarClick`: appends the cleaned entry unless it is empty or already listed (letter
// case ignored), then saves that list.
ListEdit AddBlackListEntry(MainState& state, BlackListKind kind, QStringView entry);
// `BLNExcluirClick`: removes the entry equal to the cleaned text (letter case ignored) and saves.
ListEdit RemoveBlackListEntry(MainState& state, BlackListKind kind, QStringView entry);

// `BincFavClick` / `BIncAssuntoClick`: prefix ("E= " or "A= ") + the cleaned text is appended
// unless already listed, then the favourites are saved. An empty text changes nothing.
ListEdit AddFavourite(MainState& state, QStringView prefix, QStringView text);
// `BexcfavClick` / `BExcAssuntoClick`: removes the entry equal to the whole text as typed
// (prefix included, none added) and saves.
ListEdit RemoveFavourite(MainState& state, QStringView text);
