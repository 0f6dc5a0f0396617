// Edit masks of the grid's text editor. A mask is written in three fields separated by ";":
// the mask characters, "0" when the literal characters are left out of the stored text (any
// other value or none keeps them), and the character that shows an empty position ("_" when
// left out). Mask characters: L a letter, l an optional letter; A a letter or digit, a an
// optional one; C any character, c an optional one; 0 a digit, 9 an optional digit; # an
// optional digit or sign; > upper-cases and < lower-cases what follows, <> stops either; a
// backslash makes the next character a literal; _ is a blank literal; ! is accepted and has no
// effect. Every other character is a literal. The mask is translated into QLineEdit's input mask.
#pragma once

#include <QString>
#include <vector>

struct EditMask {
    QString inputMask; // QLineEdit's form, the blank character included; empty for no mask
    bool saveLiterals = true;
    QChar blank = u'_';
    std::vector<bool> literalAt; // one per position of the edit's display text

    bool IsEmpty() const { return inputMask.isEmpty(); }
    // The text that the cell keeps of a display text: the characters entered, with the
    // literals when saveLiterals; positions still empty are left out.
    QString CellText(const QString& displayText) const;
    // True when no position that takes input is still empty.
    bool Complete(const QString& displayText) const;
};

EditMask ParseEditMask(const QString& mask);
