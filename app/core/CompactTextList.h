// The header and body texts of the messages read in a check, one entry per message. Mail text
// is mostly Latin-1: such an entry is kept one byte per character instead of two, and only a
// text with other characters keeps its UTF-16. A check of many messages keeps them all, so this
// halves most of what it holds.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>
#include <vector>

// One text, kept one byte per character when it is Latin-1 and as its UTF-16 units otherwise.
// Made on any thread, so that a reading thread can pay for the conversion.
class CompactText {
public:
    CompactText() = default;
    explicit CompactText(const QString& text);
    QString text() const;

private:
    QByteArray m_bytes; // Latin-1, or the UTF-16 units when wide
    bool m_wide = false;
};

class CompactTextList {
public:
    CompactTextList() = default;
    CompactTextList(std::initializer_list<QString> texts);

    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    // The text of entry i (0 <= i < size()), as it was stored.
    QString at(qsizetype i) const;
    // A copy, const so that "list[i] = text" does not compile: writes go through set().
    const QString operator[](qsizetype i) const { return at(i); }
    void append(const QString& text) { append(CompactText(text)); }
    void append(CompactText text) { m_entries.push_back(std::move(text)); }
    // Replace entry i (0 <= i < size()).
    void set(qsizetype i, const QString& text) { set(i, CompactText(text)); }
    void set(qsizetype i, CompactText text) { m_entries[size_t(i)] = std::move(text); }
    void clear() { m_entries.clear(); }
    // Entries from `first` on, as texts.
    QStringList mid(qsizetype first) const;

    friend bool operator==(const CompactTextList& list, const QStringList& texts);

private:
    std::vector<CompactText> m_entries;
};
