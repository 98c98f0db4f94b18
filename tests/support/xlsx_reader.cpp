/*
 * Turns an .xlsx file into one sheet in two stages: ReadZipMembers unpacks and verifies the
 * archive into a map, then the XML helpers parse the members ReadXlsx picks from it. The shared
 * strings must be parsed before the cells, because cells refer to them by index. A failure in the
 * archive or in the cells gives no sheet at all, never a partial one.
 */
#include "tests/support/xlsx_reader.h"

#include <zlib.h>

#include <QString>
#include <QXmlStreamReader>

#include <span>

#include "platform/core/byte_reader.h"
#include "tests/support/test_files.h"

namespace testsupport {

namespace {

// Each signature is four file bytes read as a little-endian number: 0x04034b50 is stored as 50 4B
// 03 04, and 50 4B is "PK".
constexpr uint32_t kEndOfDirectory = 0x06054b50;
constexpr uint32_t kDirectoryEntry = 0x02014b50;
constexpr uint32_t kLocalHeader = 0x04034b50;

// Unpacks one member into a buffer of exactly the declared size; data that yields more or less
// than that is refused.
std::optional<std::string> Inflate(std::span<const uint8_t> packed, uint32_t size) {
    std::string out(size, '\0');
    z_stream stream{};
    // Negative window bits select raw deflate data, which is how zip stores it, without zlib's
    // header and trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return std::nullopt;
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = size;
    // All input and the full output buffer are present, so a single call with Z_FINISH must reach
    // the end of the stream. A stream longer than the buffer does not return Z_STREAM_END.
    const int result = inflate(&stream, Z_FINISH);
    const bool whole = result == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    return whole ? std::optional<std::string>(out) : std::nullopt;
}

// Column index of a cell reference such as "AB12".
int ColumnOf(const QString& reference) {
    int column = 0;
    for (QChar c : reference) {
        if (c < 'A' || c > 'Z') break;
        // Base 26 with digits from 1 to 26: for "AB12", A gives 1, B gives 1 * 26 + 2 = 28, and
        // the index is 27. A reference without leading letters gives -1.
        column = column * 26 + (c.unicode() - 'A' + 1);
    }
    return column - 1;
}

int RowOf(const QString& reference) {
    qsizetype i = 0;
    while (i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z') ++i;
    // "AB12" leaves "12", so the index is 11. Missing or unreadable digits convert to 0 and give
    // -1, which ReadCells rejects.
    return reference.mid(i).toInt() - 1;
}

// The text of every <si> (shared strings) in order.
std::vector<std::string> SharedStrings(const std::string& xml) {
    std::vector<std::string> strings;
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    QString current;
    bool inItem = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"si") {
            inItem = true;
            current.clear();
        } else if (reader.isStartElement() && reader.name() == u"t" && inItem) {
            // One item can be split into several <t> runs, which are joined. Reading the text also
            // moves the reader to the matching end tag.
            current += reader.readElementText();
        } else if (reader.isEndElement() && reader.name() == u"si") {
            // Pushed even when empty, since a string's position in the list is its index.
            strings.push_back(current.toStdString());
            inItem = false;
        }
    }
    return strings;
}

std::string FirstSheetName(const std::string& xml) {
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    while (!reader.atEnd()) {
        reader.readNext();
        // The first <sheet> in document order wins; without one the name is empty.
        if (reader.isStartElement() && reader.name() == u"sheet")
            return reader.attributes().value(QStringLiteral("name")).toString().toStdString();
    }
    return {};
}

// Gathers a cell's reference and type at its start tag and its content from the children, then
// stores the cell at its end tag, when all parts are known.
bool ReadCells(const std::string& xml, const std::vector<std::string>& shared, XlsxSheet& sheet,
               std::string& error) {
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    int row = -1;
    int column = -1;
    QString type;
    QString value;
    QString inlineText;
    bool inCell = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == u"c") {
                const QString reference = reader.attributes().value(QStringLiteral("r")).toString();
                row = RowOf(reference);
                column = ColumnOf(reference);
                type = reader.attributes().value(QStringLiteral("t")).toString();
                value.clear();
                inlineText.clear();
                inCell = true;
            } else if (inCell && reader.name() == u"v") {
                value = reader.readElementText();
            } else if (inCell && reader.name() == u"t") {
                inlineText += reader.readElementText();
            }
        } else if (reader.isEndElement() && reader.name() == u"c") {
            inCell = false;
            if (row < 0 || column < 0) {
                error = "a cell without a reference";
                return false;
            }
            // The grid grows on demand, which fills gaps: if C2 is the first cell, row 0 stays
            // empty and row 1 gets three cells, the first two blank.
            if (sheet.rows.size() <= size_t(row)) sheet.rows.resize(row + 1);
            auto& cells = sheet.rows[row];
            if (cells.size() <= size_t(column)) cells.resize(column + 1);
            XlsxCell& cell = cells[column];
            if (type == u"s") {
                const size_t index = value.toULongLong();
                if (index >= shared.size()) {
                    error = "a shared string index out of range";
                    return false;
                }
                cell = {shared[index], XlsxCellKind::Shared};
            } else if (type == u"inlineStr") {
                cell = {inlineText.toStdString(), XlsxCellKind::Inline};
            } else {
                // Other types keep the raw <v> text, so a number appears just as the file spells
                // it.
                cell = {value.toStdString(), XlsxCellKind::Other};
            }
        }
    }
    // The loop also ends on malformed XML, so only this check tells a broken document from a
    // finished one.
    if (reader.hasError()) {
        error = reader.errorString().toStdString();
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::vector<std::string>> XlsxSheet::Texts() const {
    std::vector<std::vector<std::string>> texts;
    for (const auto& cells : rows) {
        texts.emplace_back();
        for (const auto& cell : cells) texts.back().push_back(cell.text);
    }
    return texts;
}

std::optional<std::map<std::string, std::string>> ReadZipMembers(const std::string& path) {
    const std::string file = ReadFile(path);
    const auto* data = reinterpret_cast<const uint8_t*>(file.data());
    core::ByteReader bytes(data, file.size());
    // The end record (22 bytes without a comment) lies in the last 64 KiB.
    constexpr size_t kEndSize = 22;
    // Checked before the unsigned subtraction below, which would wrap around for a shorter file.
    if (file.size() < kEndSize) return std::nullopt;
    size_t end = file.size() - kEndSize;
    // The archive comment has a 16-bit length, so the end record starts at most 65535 + 22 bytes
    // before the end. For 100000 bytes the search runs from 99978 down to 34443.
    const size_t lowest = file.size() > 0xFFFF + kEndSize ? file.size() - 0xFFFF - kEndSize : 0;
    uint32_t signature = 0;
    while (true) {
        if (bytes.Seek(end) && bytes.ReadU32(signature) && signature == kEndOfDirectory) break;
        if (end == lowest) return std::nullopt;
        --end;
    }
    uint16_t entries = 0;
    uint32_t directorySize = 0, directoryOffset = 0;
    // Offset 10 passes the signature (4), two disk numbers (2 + 2) and this disk's entry count
    // (2), and lands on the total entry count.
    if (!bytes.Seek(end + 10) || !bytes.ReadU16(entries) || !bytes.ReadU32(directorySize) ||
        !bytes.ReadU32(directoryOffset) || !bytes.Seek(directoryOffset))
        return std::nullopt;
    std::map<std::string, std::string> members;
    for (uint16_t i = 0; i < entries; ++i) {
        uint16_t method = 0, nameLength = 0, extraLength = 0, commentLength = 0;
        uint32_t crc = 0, packedSize = 0, size = 0, localOffset = 0;
        std::string name;
        // The skips pass the two versions and the flags (6), the time and date (4), then the start
        // disk and the attributes (8).
        if (!bytes.ReadU32(signature) || signature != kDirectoryEntry || !bytes.Skip(6) ||
            !bytes.ReadU16(method) || !bytes.Skip(4) || !bytes.ReadU32(crc) || !bytes.ReadU32(packedSize) ||
            !bytes.ReadU32(size) || !bytes.ReadU16(nameLength) || !bytes.ReadU16(extraLength) ||
            !bytes.ReadU16(commentLength) || !bytes.Skip(8) || !bytes.ReadU32(localOffset))
            return std::nullopt;
        name.resize(nameLength);
        if (!bytes.ReadBytes(name.data(), nameLength) || !bytes.Skip(extraLength + commentLength))
            return std::nullopt;
        // Reading the member jumps elsewhere in the file, so the place of the next directory entry
        // is kept here.
        const size_t next = bytes.Position();
        uint16_t localName = 0, localExtra = 0;
        std::span<const uint8_t> packed;
        // The 22 bytes lead from behind the signature to the name length at offset 26. Both
        // lengths are read anew because the local extra field may differ from the directory's. The
        // sizes come from the directory, as a local header may leave them zero.
        if (!bytes.Seek(localOffset) || !bytes.ReadU32(signature) || signature != kLocalHeader ||
            !bytes.Skip(22) || !bytes.ReadU16(localName) || !bytes.ReadU16(localExtra) ||
            !bytes.Skip(localName + localExtra) || !bytes.ReadSpan(packedSize, packed) || !bytes.Seek(next))
            return std::nullopt;
        std::optional<std::string> content;
        // Method 0 is stored and 8 is deflate; any other leaves the content unset and fails the
        // whole archive.
        if (method == 0 && packedSize == size)
            content = std::string(reinterpret_cast<const char*>(packed.data()), packed.size());
        else if (method == 8)
            content = Inflate(packed, size);
        if (!content) return std::nullopt;
        // The CRC covers the unpacked bytes, so it also checks the result of Inflate.
        const uLong actual = crc32(0, reinterpret_cast<const Bytef*>(content->data()), content->size());
        if (actual != crc) return std::nullopt;
        // If a name occurs twice, the later entry replaces the earlier.
        members[name] = std::move(*content);
    }
    return members;
}

std::optional<XlsxSheet> ReadXlsx(const std::string& path, std::string* error) {
    std::string why;
    const auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return std::nullopt;
    };
    const auto members = ReadZipMembers(path);
    if (!members) return fail("not a readable zip file");
    const auto workbook = members->find("xl/workbook.xml");
    // The cells come from this fixed member, whereas the name comes from the workbook's own list.
    const auto sheetXml = members->find("xl/worksheets/sheet1.xml");
    if (workbook == members->end() || sheetXml == members->end()) return fail("no workbook or first sheet");
    XlsxSheet sheet;
    sheet.name = FirstSheetName(workbook->second);
    const auto strings = members->find("xl/sharedStrings.xml");
    // The shared strings are optional. Without them the table is empty, and a cell of type "s"
    // then fails the index check.
    const std::vector<std::string> shared =
        strings == members->end() ? std::vector<std::string>{} : SharedStrings(strings->second);
    if (!ReadCells(sheetXml->second, shared, sheet, why)) return fail(why);
    return sheet;
}

}  // namespace testsupport
