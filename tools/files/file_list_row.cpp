/*
 * Turns a found slot into seven pointers to cell texts, building each distinct text once and
 * sharing it between rows. Times of day and indexes live in vectors addressed by number, while
 * dates, lengths and descriptions live in keyed caches. The language texts are fixed at
 * construction, and cached descriptions contain them, so a change of language needs a new
 * formatter. Formatting alters the caches, so one formatter must not be used by two threads at
 * once.
 */
#include "tools/files/file_list_row.h"

#include <utility>

#include "app/language.h"
#include "app/record_alarm_lang_mgr.h"
#include "app/record_color_mgr.h"
#include "foundation/helpers/time_helpers.h"

namespace {

constexpr uint32_t kSecondsPerDay = 86400;

// Appends `value` with at least `width` digits, zero-padded.
void AppendRowDigits(QString& text, uint32_t value, int width) {
    char digits[12];
    int count = 0;
    // Digits are collected lowest first and appended in reverse. The loop runs once even for 0,
    // and 7 at width 2 becomes "07".
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = count; i < width; ++i) text.append(QLatin1Char('0'));
    while (count > 0) text.append(QLatin1Char(digits[--count]));
}

// "a-bb-cc" or "a:bb:cc", the first part `firstWidth` digits at least.
QString RowClockText(uint32_t first, uint32_t second, uint32_t third, char separator, int firstWidth) {
    QString text;
    text.reserve(firstWidth + 6);
    AppendRowDigits(text, first, firstWidth);
    text.append(QLatin1Char(separator));
    AppendRowDigits(text, second, 2);
    text.append(QLatin1Char(separator));
    AppendRowDigits(text, third, 2);
    return text;
}

// The cached text of `key`, made by `make` on first use.
template <typename Key, typename Make>
const QString& CachedRowText(FileListTextCache<Key>& cache, Key key, Make make) {
    // Neighbouring rows mostly ask for the same text.
    if (cache.last && cache.lastKey == key) return *cache.last;
    auto found = cache.texts.find(key);
    if (found == cache.texts.end()) found = cache.texts.emplace(key, make()).first;
    cache.lastKey = key;
    // Elements of an unordered_map stay in place when it grows, so this pointer and the returned
    // reference survive later insertions.
    cache.last = &found->second;
    return found->second;
}

}  // namespace

FileListTexts FileListTexts::Current() {
    FileListTexts texts;
    texts.alarmRecording = CLanguage::GetString(10160);
    texts.normalRecording = CLanguage::GetString(10161);
    texts.channels = CLanguage::GetString(20118);
    texts.playedLabel = CLanguage::GetString(11181);
    texts.playedValue = CLanguage::GetString(64004);
    texts.alarmStatus = CRecordAlarmLangMgr::Instance().GetName(kFirstInputAlarm);
    texts.normalStatus = CRecordColorMgr::Instance().GetNormalName();
    return texts;
}

FileListRowFormatter::FileListRowFormatter(FileListTexts texts) : texts_(std::move(texts)) {}

const QString& FileListRowFormatter::TimeOfDay(const SYSTEMTIME& time, QString& odd) {
    // Such a time has no slot of its own in the table: 25:00:00 would index past its end. Its text
    // goes to the caller's buffer instead, which the next odd time overwrites.
    if (time.wHour >= 24 || time.wMinute >= 60 || time.wSecond >= 60) {
        odd = RowClockText(time.wHour, time.wMinute, time.wSecond, ':', 2);
        return odd;
    }
    return TimeOfDay(time.wHour * 3600u + time.wMinute * 60u + time.wSecond);
}

const QString& FileListRowFormatter::TimeOfDay(uint32_t second) {
    // Sized once in full, so references to its strings stay valid; a null string marks a second
    // not yet asked for.
    if (timesOfDay_.empty()) timesOfDay_.resize(kSecondsPerDay);
    QString& text = timesOfDay_[second];
    if (text.isNull()) text = RowClockText(second / 3600, second / 60 % 60, second % 60, ':', 2);
    return text;
}

const QString& FileListRowFormatter::End(const SYSTEMTIME& start, uint32_t seconds) {
    // A start in range, far from the ends of the clock's years: its date moves
    // by whole days, so the end's time of day follows from the start's alone.
    const bool plain = start.wYear > 1601 && start.wYear < 30000 && start.wMonth >= 1 && start.wMonth <= 12 &&
                       start.wDay >= 1 && start.wDay <= 31 && start.wHour < 24 && start.wMinute < 60 &&
                       start.wSecond < 60;
    // The remainder wraps past midnight: 23:59:30 plus 45 seconds is 86415, which leaves 15 and
    // reads 00:00:15.
    if (plain) return TimeOfDay((start.wHour * 3600u + start.wMinute * 60u + start.wSecond + seconds) % kSecondsPerDay);
    SYSTEMTIME end{};
    SystemTimeAddSecondsFt(&end, start, seconds);
    return TimeOfDay(end, oddEnd_);
}

const QString& FileListRowFormatter::Date(const SYSTEMTIME& time) {
    // Year, month and day are 16 bits each and take separate bit ranges, so two different dates
    // never share a key.
    const uint64_t key = uint64_t(time.wYear) << 32 | uint32_t(time.wMonth) << 16 | time.wDay;
    return CachedRowText(dates_, key, [&] { return RowClockText(time.wYear, time.wMonth, time.wDay, '-', 4); });
}

const QString& FileListRowFormatter::Length(uint32_t seconds) {
    return CachedRowText(lengths_, seconds, [&] {
        QString text;
        text.reserve(8);
        // Minutes are not folded into hours: 4500 seconds reads "75:00".
        AppendRowDigits(text, seconds / 60, 2);
        text.append(QLatin1Char(':'));
        AppendRowDigits(text, seconds % 60, 2);
        return text;
    });
}

const QString& FileListRowFormatter::Description(bool alarmFile, uint32_t channels, bool played) {
    // The two low bits hold the flags and the channels start above them: 3 channels, alarm and
    // played give 12 + 2 + 1 = 15.
    const uint64_t key = uint64_t(channels) << 2 | (alarmFile ? 2u : 0u) | (played ? 1u : 0u);
    return CachedRowText(descriptions_, key, [&] {
        QString text = alarmFile ? texts_.alarmRecording : texts_.normalRecording;
        text += QLatin1Char(' ') + texts_.channels + QLatin1Char(':');
        AppendRowDigits(text, channels, 1);
        if (played) text += QLatin1Char(' ') + texts_.playedLabel + QLatin1Char(':') + texts_.playedValue;
        return text;
    });
}

const QString& FileListRowFormatter::Relation(int index) {
    if (index < 0) return empty_;
    // Growing may move the strings, so a relation pointer from an earlier Format call must not be
    // kept.
    if (size_t(index) >= relations_.size()) relations_.resize(size_t(index) + 1);
    QString& text = relations_[size_t(index)];
    if (text.isNull()) text = QString::number(index);
    return text;
}

FileListCells FileListRowFormatter::Format(const FoundSlotRow& row, int index) {
    const uint32_t seconds = row.durationMs / 1000;
    const QString* status = &empty_;
    // An alarm row without a named input keeps the empty status.
    if (!row.alarmFlag)
        status = &texts_.normalStatus;
    else if (row.ioNamed)
        status = &texts_.alarmStatus;
    // Start and end use separate odd buffers, since both may be out of range in the same row.
    return {&Date(row.start),
            &TimeOfDay(row.start, oddStart_),
            &End(row.start, seconds),
            &Length(seconds),
            &Description(row.alarmName, row.channels, row.played),
            &Relation(index),
            status};
}
