/*
 * Translates the grid's edit-mask notation into QLineEdit's input mask, and reads the edit's
 * display text back as cell text. ParseEditMask splits the mask into its fields and maps each mask
 * character onto QLineEdit's letter for the same kind of position. It escapes literals that
 * QLineEdit would read as mask characters, and records for each display position whether it is a
 * literal. CellText and Complete then walk a display text against that record, and treat a
 * character equal to the blank as an input position still empty.
 */
#include "EditMask.h"

#include <QStringList>

namespace {

// QLineEdit gives these characters a meaning: as literals they are escaped.
bool IsInputMaskSpecial(QChar c) {
    static const QString special = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\;");
    return special.contains(c);
}

// Splits at the ";" that are not escaped by a backslash; a fourth ";" stays in the last field.
QStringList SplitFields(const QString& mask) {
    // One field exists from the start, so an empty mask gives one empty field rather than an empty
    // list, and fields[0] in ParseEditMask is always there.
    QStringList fields{QString()};
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        // The escaped character is copied with its backslash and skipped, so an escaped ";" never
        // splits a field and ParseEditMask sees the escape again. A lone backslash at the end
        // falls through and is kept as it is.
        if (c == u'\\' && i + 1 < mask.size()) {
            fields.last() += c;
            fields.last() += mask[++i];
        } else if (c == u';' && fields.size() < 3) {
            fields.append(QString());
        } else {
            fields.last() += c;
        }
    }
    return fields;
}

} // namespace

EditMask ParseEditMask(const QString& mask) {
    EditMask result;
    const QStringList fields = SplitFields(mask);
    if (fields.size() > 1)
        result.saveLiterals = fields[1].trimmed() != QLatin1String("0");
    if (fields.size() > 2 && !fields[2].isEmpty())
        result.blank = fields[2][0];
    const QString& chars = fields[0];
    QString out;
    // Each literal and each input character adds one literalAt entry, because QLineEdit shows one
    // display character for each of them; the case switches and "!" add none.
    auto literal = [&](QChar c) {
        if (IsInputMaskSpecial(c))
            out += u'\\';
        out += c;
        result.literalAt.push_back(true);
    };
    auto input = [&](QChar qtChar) {
        out += qtChar;
        result.literalAt.push_back(false);
    };
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const QChar c = chars[i];
        switch (c.unicode()) {
        case 'L':
            input(u'A');
            break;
        case 'l':
            input(u'a');
            break;
        case 'A':
            input(u'N');
            break;
        case 'a':
            input(u'n');
            break;
        case 'C':
            input(u'X');
            break;
        case 'c':
            input(u'x');
            break;
        case '0':
            input(u'9');
            break;
        case '9':
            input(u'0');
            break;
        case '#':
            input(u'#');
            break;
        case '_':
            literal(u' ');
            break;
        // "!" writes nothing and takes no position.
        case '!':
            break;
        case '>':
            out += u'>';
            break;
        // "<>" becomes QLineEdit's "!", which ends case conversion. The ">" is consumed here so it
        // is not read again as upper-casing.
        case '<':
            if (i + 1 < chars.size() && chars[i + 1] == u'>') {
                out += u'!';
                ++i;
            } else {
                out += u'<';
            }
            break;
        // The escaped character is a literal whatever it is: "\L" shows a fixed L. A trailing
        // backslash is dropped.
        case '\\':
            if (i + 1 < chars.size())
                literal(chars[++i]);
            break;
        default:
            literal(c);
            break;
        }
    }
    // A mask made only of case switches or "!" has no positions, so it counts as no mask.
    if (result.literalAt.empty())
        return EditMask{};
    // A blank that a position could take as input would read as entered text: use a space.
    if (result.blank.isLetterOrNumber())
        result.blank = u' ';
    // For example, "00/00;1;_" gives "99/99;_", with literalAt false, false, true, false, false.
    result.inputMask = out + u';' + result.blank;
    return result;
}

QString EditMask::CellText(const QString& displayText) const {
    QString text;
    bool entered = false;
    for (qsizetype i = 0; i < displayText.size(); ++i) {
        // Positions beyond literalAt count as input positions.
        const bool lit = size_t(i) < literalAt.size() && literalAt[size_t(i)];
        if (lit) {
            if (saveLiterals)
                text += displayText[i];
        } else if (displayText[i] != blank) {
            text += displayText[i];
            entered = true;
        }
    }
    // Literals alone are no value: an emptied edit stores an empty cell.
    return entered ? text : QString();
}

bool EditMask::Complete(const QString& displayText) const {
    // Literal positions are skipped even when they show the blank character.
    for (qsizetype i = 0; i < displayText.size(); ++i)
        if (!(size_t(i) < literalAt.size() && literalAt[size_t(i)]) && displayText[i] == blank)
            return false;
    return true;
}
