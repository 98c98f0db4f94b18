/*
 * Turns one recording group into the seven cell texts of its row. FormatFileListRow computes the
 * end time and length from the start and duration, builds the description from the first path, the
 * channel count and the played state, and leaves the index and status in the last two cells. All
 * numbers but the index go through AppendRowDigits, and the language texts are passed in, so
 * formatting itself looks up none.
 */
#include "tools/file_list_row.h"

#include <cstring>

#include "app/language.h"
#include "app/record_alarm_lang_mgr.h"
#include "app/record_color_mgr.h"
#include "foundation/helpers/time_helpers.h"
#include "views/texts/gps_tool.h"

namespace {

// Two digits or more, zero-padded: a hundred thousand rows format without
// going through printf.
void AppendRowDigits(QString& text, unsigned value, int width) {
    char digits[12];
    int count = 0;
    // Digits come out lowest first and are appended in reverse after the padding: 7 at width 2
    // gives "07". The do-while makes zero yield one digit.
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = count; i < width; ++i) text.append(QLatin1Char('0'));
    while (count > 0) text.append(QLatin1Char(digits[--count]));
}

QString RowClockText(unsigned first, unsigned second, unsigned third, char separator, int firstWidth) {
    QString text;
    // Six more characters hold two separators and two two-digit fields, so a date takes 4 + 6 =
    // 10.
    text.reserve(firstWidth + 6);
    AppendRowDigits(text, first, firstWidth);
    text.append(QLatin1Char(separator));
    AppendRowDigits(text, second, 2);
    text.append(QLatin1Char(separator));
    AppendRowDigits(text, third, 2);
    return text;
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

FileListRow FormatFileListRow(const RecordFileEntry& entry, int index, const FileListTexts& texts) {
    const ZIDERO_FILE_GROUP& group = entry.group;
    const SYSTEMTIME& start = group.start;
    SYSTEMTIME end{};
    SystemTimeAddSecondsFt(&end, start, group.durationMs / 1000);
    // Part seconds are dropped: 3,725,900 ms counts as 3725 s and reads 62:05.
    const unsigned seconds = group.durationMs / 1000;

    FileListRow row;
    row[kFileListDate] = RowClockText(start.wYear, start.wMonth, start.wDay, '-', 4);
    row[kFileListStart] = RowClockText(start.wHour, start.wMinute, start.wSecond, ':', 2);
    row[kFileListEnd] = RowClockText(end.wHour, end.wMinute, end.wSecond, ':', 2);
    QString& length = row[kFileListLength];
    length.reserve(8);
    AppendRowDigits(length, seconds / 60, 2);
    length.append(QLatin1Char(':'));
    AppendRowDigits(length, seconds % 60, 2);

    // The path field need not end in a NUL.
    char firstPath[sizeof group.paths[0] + 1];
    // strnlen stops at the field's size when no NUL is found, and the buffer's extra byte leaves
    // room for the terminator.
    const size_t pathLength = strnlen(group.paths[0], sizeof group.paths[0]);
    std::memcpy(firstPath, group.paths[0], pathLength);
    firstPath[pathLength] = '\0';
    const QString& kind = CGPSTool::IsAlarmRecordFile(firstPath) ? texts.alarmRecording : texts.normalRecording;
    const bool played = entry.state == 1;
    QString& description = row[kFileListDescription];
    // The 4 covers a space, a colon and two count digits; the played part adds its own space and
    // colon.
    description.reserve(kind.size() + texts.channels.size() + 4 +
                        (played ? texts.playedLabel.size() + texts.playedValue.size() + 2 : 0));
    description.append(kind).append(QLatin1Char(' ')).append(texts.channels).append(QLatin1Char(':'));
    AppendRowDigits(description, group.count, 1);
    if (played)
        description.append(QLatin1Char(' ')).append(texts.playedLabel).append(QLatin1Char(':')).append(texts.playedValue);

    row[kFileListRelation] = QString::number(index);
    // Decided by the flag and the input names, apart from the path check behind the description. A
    // flagged group without input names keeps an empty status.
    if (group.alarmFlag == 0)
        row[kFileListStatus] = texts.normalStatus;
    else if (group.ioNames.count > 0)
        row[kFileListStatus] = texts.alarmStatus;
    return row;
}
