// A most-recent-first list of texts kept in a section of the application
// profile, one entry per text named by a format with "%d" and numbers from
// the first number on. Entries are the texts as given, compared without
// regard to ASCII case. Not thread-safe: one owner.
#pragma once

#include <QString>

#include <vector>

class CRecentEntryList {
public:
    // `format` names the entries: its "%d" becomes the entry's number.
    CRecentEntryList(int firstNumber, QString section, QString format, int capacity, int displayLength = 30);

    // An equal entry moves to the top; otherwise the text goes on top and the
    // last entry drops out when the list is full. Empty texts are ignored.
    void Add(const QString& text);
    void Clear() { entries_.clear(); }

    int Capacity() const { return capacity_; }
    int Count() const { return int(entries_.size()); }
    const QString& operator[](int index) const { return entries_[size_t(index)]; }
    int DisplayLength() const { return displayLength_; }

    // Replaces the entries by those of the profile, in number order, empty
    // ones left out.
    void ReadList();
    // Writes every entry and removes the numbered entries past the last one.
    // False when the profile cannot be written.
    bool WriteList() const;

    // The profile entry name of position `index` (0 = most recent).
    QString EntryName(int index) const;

private:
    int firstNumber_;
    QString section_;
    QString format_;
    int capacity_;
    int displayLength_;
    std::vector<QString> entries_;
};
