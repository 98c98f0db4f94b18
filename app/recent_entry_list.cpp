/*
 * Keeps a short most-recent-first list of texts in memory and moves it to and from numbered
 * entries of one profile section. Add changes only memory; ReadList and WriteList walk the same
 * numbers through EntryName, so what one writes the other finds.
 */
#include "app/recent_entry_list.h"

#include <algorithm>

#include "app/app_profile.h"
#include "foundation/xlib/string_functions.h"

CRecentEntryList::CRecentEntryList(int firstNumber, QString section, QString format, int capacity,
                                   int displayLength)
    : firstNumber_(firstNumber),
      section_(std::move(section)),
      format_(std::move(format)),
      capacity_(std::max(capacity, 0)),
      displayLength_(displayLength) {}

QString CRecentEntryList::EntryName(int index) const {
    // The number replaces "%d" as text: the format is never a printf format.
    QString name = format_;
    const qsizetype at = name.indexOf(QStringLiteral("%d"));
    if (at >= 0) name.replace(at, 2, QString::number(firstNumber_ + index));
    return name;
}

void CRecentEntryList::Add(const QString& text) {
    if (text.isEmpty() || capacity_ == 0) return;
    const std::wstring wide = text.toStdWString();
    const auto same = std::find_if(entries_.begin(), entries_.end(), [&](const QString& entry) {
        return CompareNoCaseW(entry.toStdWString(), wide) == 0;
    });
    // Erasing before inserting keeps the count unchanged for a repeated text: with [a, b, c],
    // adding B gives [B, a, c], in the new spelling.
    if (same != entries_.end()) entries_.erase(same);
    entries_.insert(entries_.begin(), text);
    if (int(entries_.size()) > capacity_) entries_.resize(size_t(capacity_));
}

void CRecentEntryList::ReadList() {
    entries_.clear();
    for (int i = 0; i < capacity_; ++i) {
        const QString text = GetProfileString(section_, EntryName(i));
        if (!text.isEmpty()) entries_.push_back(text);
    }
}

bool CRecentEntryList::WriteList() const {
    bool written = true;
    for (int i = 0; i < capacity_; ++i) {
        const QString* value = i < Count() ? &entries_[size_t(i)] : nullptr;
        if (value == nullptr && GetProfileString(section_, EntryName(i)).isNull()) continue;
        // A null value removes the entry. The write stands before `&& written` so that one failure
        // does not stop the later entries.
        written = WriteProfileString(section_, EntryName(i), value) && written;
    }
    return written;
}
