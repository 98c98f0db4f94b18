/*
 * Converts between byte text in a Windows code page and wide text, one wide unit per code point.
 * Decode and Encode resolve the code page, take a hand-written path for UTF-8 and send the other
 * pages to iconv through a per-thread descriptor cache. Both write to an output object:
 * StringOutput grows a string for DecodeText and EncodeText, and BoundedOutput fills or measures a
 * caller's buffer for the two Windows-style functions, which report failure as 0 with errno set.
 * Malformed input is replaced, not refused; an unknown code page is what makes Decode and Encode
 * fail.
 */
#include "platform/core/codec.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

namespace core {
namespace {

constexpr wchar_t kReplacementCharacter = 0xFFFD;
constexpr char kDefaultChar = '?';
constexpr UINT kDefaultLegacyCodePage = 936;

// Lone values that order no other data, so relaxed loads and stores suffice.
std::atomic<UINT> g_ansiCodePage{CP_UTF8};
std::atomic<UINT> g_legacyCodePage{kDefaultLegacyCodePage};

struct CodePageName {
    UINT codePage;
    const char* iconvName;
};

// No shift-based encodings (the ISO-2022 family): every conversion here may
// start and end in the initial state.
constexpr CodePageName kCodePageNames[] = {
    {437, "CP437"},         {850, "CP850"},
    {852, "CP852"},         {866, "CP866"},
    {874, "CP874"},         {932, "CP932"},
    {936, "CP936"},         {949, "CP949"},
    {950, "CP950"},         {1250, "CP1250"},
    {1251, "CP1251"},       {1252, "CP1252"},
    {1253, "CP1253"},       {1254, "CP1254"},
    {1255, "CP1255"},       {1256, "CP1256"},
    {1257, "CP1257"},       {1258, "CP1258"},
    {1361, "JOHAB"},        {20127, "ANSI_X3.4-1968"},
    {20866, "KOI8-R"},      {20932, "EUC-JP"},
    {21866, "KOI8-U"},      {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"},  {28599, "ISO-8859-9"},
    {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"},
    {51949, "EUC-KR"},      {54936, "GB18030"},
    {CP_UTF8, "UTF-8"},
};

// Decode and Encode call this first, so the descriptor cache is keyed by a real page number and a
// changed setting takes effect on the next conversion.
UINT ResolveCodePage(UINT codePage) { return codePage == CP_ACP ? GetAnsiCodePage() : codePage; }

bool IsUnicodeScalar(wchar_t unit) {
    // As unsigned, a negative wchar_t becomes a huge value and fails the upper bound.
    const auto value = static_cast<uint32_t>(unit);
    return value < 0xD800 || (value > 0xDFFF && value <= 0x10FFFF);
}

// Counts every unit it is given and stores those that fit, so that a
// measuring call and a writing call run the same code and agree on the size.
template <typename Unit>
class BoundedOutput {
public:
    // A null destination forces the capacity to 0, which marks a measuring call.
    BoundedOutput(Unit* destination, size_t capacity)
        : destination_(destination), capacity_(destination ? capacity : 0) {}

    void Put(Unit unit) {
        if (count_ < capacity_) destination_[count_] = unit;
        ++count_;
    }
    void Put(const Unit* units, size_t count) {
        // Without this test the subtraction would wrap once count_ has passed the capacity. If 3
        // units fit out of 5, those 3 are stored and the count still grows by 5.
        if (count_ < capacity_) {
            std::copy_n(units, std::min(count, capacity_ - count_), destination_ + count_);
        }
        count_ += count;
    }
    // Room for `units` units written in place, or nullptr when the
    // destination cannot take them all or the call only measures.
    Unit* Room(size_t units) {
        // min() stops the subtraction from wrapping when earlier units already overflowed.
        return destination_ && units <= capacity_ - std::min(count_, capacity_)
                   ? destination_ + count_
                   : nullptr;
    }
    // Counts units written into Room, or counted only when it gave none.
    void Advance(size_t units) { count_ += units; }
    size_t Count() const { return count_; }
    // Capacity 0 asks for the size, so a count above it is no overflow.
    bool Overflowed() const { return capacity_ != 0 && count_ > capacity_; }

private:
    Unit* destination_;
    size_t capacity_;
    size_t count_ = 0;
};

// Offers the interface of BoundedOutput over a growing string. Room does not refuse here: it
// enlarges the string, and Advance must follow to cut it back to the units really written.
template <typename Unit>
class StringOutput {
public:
    explicit StringOutput(std::basic_string<Unit>& text) : text_(text) {}
    void Put(Unit unit) { text_.push_back(unit); }
    void Put(const Unit* units, size_t count) { text_.append(units, count); }
    Unit* Room(size_t units) {
        roomStart_ = text_.size();
        text_.resize(roomStart_ + units);
        return text_.data() + roomStart_;
    }
    void Advance(size_t units) { text_.resize(roomStart_ + units); }

private:
    std::basic_string<Unit>& text_;
    size_t roomStart_ = 0;
};

// `length` is at least 1 even for an invalid step, so a loop that adds it moves forward.
// `codePoint` is meaningful only when `valid` is set.
struct Utf8Step {
    char32_t codePoint;
    size_t length;
    bool valid;
};

// One code point, or the longest start of a well-formed sequence, which one
// replacement character stands for. Overlong forms and surrogates fail on
// their second byte through the narrowed range of the lead.
Utf8Step NextUtf8Step(std::string_view bytes, size_t position) {
    // The caller guarantees position < bytes.size().
    const auto lead = static_cast<unsigned char>(bytes[position]);
    if (lead < 0x80) return {lead, 1, true};
    size_t continuations = 0;
    char32_t codePoint = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only start overlong forms, so they fall to the last branch with stray
    // continuation bytes and F5..FF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        codePoint = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        // ED A0 80, an encoded surrogate, shows the effect: A0 is above 9F, so ED alone is one
        // invalid step, and A0 and 80 are two more. The F4 limit below keeps values at or below
        // 10FFFF.
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        codePoint = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {0, 1, false};
    }
    size_t length = 1;
    for (size_t i = 0; i < continuations; ++i) {
        if (position + length >= bytes.size()) return {0, length, false};
        const auto next = static_cast<unsigned char>(bytes[position + length]);
        if (next < low || next > high) return {0, length, false};
        // E2 82 AC builds 0x02, then 0x82, then 0x20AC.
        codePoint = (codePoint << 6) | (next & 0x3F);
        ++length;
        // The narrowed range holds for the second byte only.
        low = 0x80;
        high = 0xBF;
    }
    return {codePoint, length, true};
}

// Returns the number of wide units; stores them too when kStore is set.
template <bool kStore>
size_t DecodeUtf8Into(std::string_view bytes, wchar_t* out) {
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t position = 0;
    size_t count = 0;
    while (position < bytes.size()) {
        // ASCII runs dominate device texts and paths: take them eight at a time.
        while (bytes.size() - position >= 8) {
            uint64_t block;
            // memcpy because the data need not be aligned for a 64-bit read. A set high bit means
            // a non-ASCII byte among the eight, and the code below then takes one step before
            // blocks are tried again.
            std::memcpy(&block, data + position, sizeof block);
            if (block & kHighBits) break;
            if constexpr (kStore) {
                for (size_t i = 0; i < 8; ++i) out[count + i] = data[position + i];
            }
            position += 8;
            count += 8;
        }
        if (position == bytes.size()) break;
        wchar_t unit = data[position];
        size_t length = 1;
        if (unit >= 0x80) {
            const Utf8Step step = NextUtf8Step(bytes, position);
            unit = step.valid ? static_cast<wchar_t>(step.codePoint) : kReplacementCharacter;
            length = step.length;
        }
        if constexpr (kStore) out[count] = unit;
        position += length;
        ++count;
    }
    return count;
}

template <typename Output>
void DecodeUtf8(std::string_view bytes, Output& out) {
    // UTF-8 never gives more wide units than it has bytes, so with that much
    // room the text is decoded in place at once; otherwise it is counted first.
    if (wchar_t* room = out.Room(bytes.size())) {
        out.Advance(DecodeUtf8Into<true>(bytes, room));
        return;
    }
    // BoundedOutput alone gets here. Two euro signs are 6 bytes but 2 units: a buffer of 2 refuses
    // the first Room, yet accepts the second after counting.
    const size_t count = DecodeUtf8Into<false>(bytes, nullptr);
    wchar_t* room = out.Room(count);
    // When even the exact count does not fit, nothing is stored and the count alone tells Finish
    // about the overflow.
    out.Advance(room ? DecodeUtf8Into<true>(bytes, room) : count);
}

template <typename Output>
void EncodeUtf8(std::wstring_view text, Output& out, bool& replaced) {
    for (const wchar_t unit : text) {
        uint32_t value = static_cast<uint32_t>(unit);
        // UTF-8 output takes U+FFFD for such a unit; the caller's default character is not used on
        // this path.
        if (!IsUnicodeScalar(unit)) {
            value = kReplacementCharacter;
            replaced = true;
        }
        if (value < 0x80) {
            out.Put(static_cast<char>(value));
            continue;
        }
        char sequence[4];
        size_t length;
        if (value < 0x800) {
            sequence[0] = static_cast<char>(0xC0 | (value >> 6));
            length = 2;
        } else if (value < 0x10000) {
            sequence[0] = static_cast<char>(0xE0 | (value >> 12));
            length = 3;
        } else {
            sequence[0] = static_cast<char>(0xF0 | (value >> 18));
            length = 4;
        }
        // Six bits per continuation byte, highest first: U+20AC has length 3, so the shifts are 6
        // and 0 and the bytes E2 82 AC.
        for (size_t i = 1; i < length; ++i) {
            sequence[i] = static_cast<char>(0x80 | ((value >> (6 * (length - 1 - i))) & 0x3F));
        }
        out.Put(sequence, length);
    }
}

enum class Direction { kDecode, kEncode };

// iconv_open reports failure with this value.
const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

// Opening a descriptor costs far more than converting a short text, and a
// descriptor carries conversion state, so each thread keeps its own.
class IconvCache {
public:
    IconvCache() = default;
    IconvCache(const IconvCache&) = delete;
    IconvCache& operator=(const IconvCache&) = delete;
    ~IconvCache() {
        for (const Entry& entry : entries_) {
            if (entry.descriptor != kNoDescriptor) iconv_close(entry.descriptor);
        }
    }

    // A descriptor in its initial state, or kNoDescriptor for a code page
    // that has no converter.
    iconv_t Acquire(Direction direction, UINT codePage) {
        for (const Entry& entry : entries_) {
            if (entry.direction == direction && entry.codePage == codePage) {
                if (entry.descriptor != kNoDescriptor) {
                    // The all-null call drops state left by an earlier conversion.
                    iconv(entry.descriptor, nullptr, nullptr, nullptr, nullptr);
                }
                return entry.descriptor;
            }
        }
        iconv_t descriptor = kNoDescriptor;
        if (const char* name = IconvNameForCodePage(codePage)) {
            descriptor = direction == Direction::kDecode ? iconv_open("WCHAR_T", name)
                                                         : iconv_open(name, "WCHAR_T");
        }
        // A failed open is stored too, so asking again for that page costs a lookup, not another
        // iconv_open.
        entries_.push_back({direction, codePage, descriptor});
        return descriptor;
    }

private:
    struct Entry {
        Direction direction;
        UINT codePage;
        iconv_t descriptor;
    };
    std::vector<Entry> entries_;
};

// Being thread-local it needs no lock, and its destructor closes the descriptors when the thread
// ends.
thread_local IconvCache t_iconvCache;

// Emits what a stateful converter still holds back (the Vietnamese and Hebrew
// pages wait for combining marks) and returns it to the initial state.
template <typename Unit, typename Output>
void FlushIconv(iconv_t descriptor, Output& out) {
    Unit pending[16];
    char* outPointer = reinterpret_cast<char*>(pending);
    size_t outLeft = sizeof pending;
    // With a null input but a real output buffer, iconv writes out what it holds.
    iconv(descriptor, nullptr, nullptr, &outPointer, &outLeft);
    out.Put(pending, (sizeof pending - outLeft) / sizeof(Unit));
    iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
}

// Converts the whole input. Input that iconv refuses is skipped one step at a
// time (a byte when decoding, a wide unit when encoding), and each skipped
// step gives one replacement. Returns the number of replacements.
template <typename Unit, typename Output>
size_t ConvertWithIconv(iconv_t descriptor, const char* input, size_t size, size_t step,
                        Unit replacement, Output& out) {
    // Output passes through this buffer in pieces, so its size limits one iconv call, not the
    // text.
    Unit chunk[512];
    // iconv takes a non-const input pointer but never writes through it.
    char* inPointer = const_cast<char*>(input);
    size_t inLeft = size;
    size_t replacements = 0;
    while (inLeft > 0) {
        char* outPointer = reinterpret_cast<char*>(chunk);
        size_t outLeft = sizeof chunk;
        const size_t result = iconv(descriptor, &inPointer, &inLeft, &outPointer, &outLeft);
        // errno is read at once, before out.Put can allocate and change it.
        const int error = result == static_cast<size_t>(-1) ? errno : 0;
        const size_t produced = (sizeof chunk - outLeft) / sizeof(Unit);
        out.Put(chunk, produced);
        if (error == 0) break;
        // A full chunk is not bad input: iconv has advanced inPointer, so the loop carries on from
        // there. E2BIG without output falls through to the skip, which keeps the loop from
        // spinning.
        if (error == E2BIG && produced > 0) continue;
        if (inLeft < step) break;
        // Held-back characters came before the refused input, so they must go out before its
        // replacement.
        FlushIconv<Unit>(descriptor, out);
        out.Put(replacement);
        ++replacements;
        // An incomplete sequence at the end of the input comes here too: its first byte is
        // replaced and the rest is tried again.
        inPointer += step;
        inLeft -= step;
    }
    FlushIconv<Unit>(descriptor, out);
    return replacements;
}

// False when the code page has no converter.
template <typename Output>
bool Decode(UINT codePage, std::string_view bytes, Output& out) {
    codePage = ResolveCodePage(codePage);
    if (codePage == CP_UTF8) {
        DecodeUtf8(bytes, out);
        return true;
    }
    const iconv_t descriptor = t_iconvCache.Acquire(Direction::kDecode, codePage);
    if (descriptor == kNoDescriptor) return false;
    ConvertWithIconv<wchar_t>(descriptor, bytes.data(), bytes.size(), 1, kReplacementCharacter,
                              out);
    return true;
}

template <typename Output>
bool Encode(UINT codePage, std::wstring_view text, char defaultChar, bool& usedDefault,
            Output& out) {
    usedDefault = false;
    codePage = ResolveCodePage(codePage);
    if (codePage == CP_UTF8) {
        EncodeUtf8(text, out, usedDefault);
        return true;
    }
    const iconv_t descriptor = t_iconvCache.Acquire(Direction::kEncode, codePage);
    if (descriptor == kNoDescriptor) return false;
    // Values that are not scalars never reach iconv, whose wide reader does
    // not check them.
    size_t start = 0;
    // For A, 0xD800, B the runs are A and B, with defaultChar put between them. Two bad units in a
    // row give an empty run, for which there is nothing to convert.
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && IsUnicodeScalar(text[end])) ++end;
        const std::wstring_view run = text.substr(start, end - start);
        if (ConvertWithIconv<char>(descriptor, reinterpret_cast<const char*>(run.data()),
                                   run.size() * sizeof(wchar_t), sizeof(wchar_t), defaultChar,
                                   out) > 0) {
            usedDefault = true;
        }
        if (end < text.size()) {
            out.Put(defaultChar);
            usedDefault = true;
            ++end;
        }
        start = end;
    }
    return true;
}

// Gives the 0 that both Windows-style functions return on failure.
int Fail(int error) {
    errno = error;
    return 0;
}

template <typename Unit>
int Finish(const BoundedOutput<Unit>& out) {
    // A measuring call passes the first test whatever its count, so the second guards the
    // narrowing to int.
    if (out.Overflowed()) return Fail(E2BIG);
    if (out.Count() > static_cast<size_t>(INT_MAX)) return Fail(EOVERFLOW);
    return static_cast<int>(out.Count());
}

}  // namespace

UINT GetAnsiCodePage() { return g_ansiCodePage.load(std::memory_order_relaxed); }

void SetAnsiCodePageForTesting(UINT codePage) {
    // CP_ACP stored here would resolve to itself and find no converter, so it is turned into
    // UTF-8.
    g_ansiCodePage.store(codePage == CP_ACP ? CP_UTF8 : codePage, std::memory_order_relaxed);
}

UINT GetLegacyCodePage() { return g_legacyCodePage.load(std::memory_order_relaxed); }

void SetLegacyCodePage(UINT codePage) {
    g_legacyCodePage.store(codePage, std::memory_order_relaxed);
}

bool IsValidUtf8(std::string_view bytes) {
    size_t position = 0;
    while (position < bytes.size()) {
        // Uses the decoder's own step, so true means that DecodeText with UTF-8 replaces nothing.
        // Empty input is valid.
        const Utf8Step step = NextUtf8Step(bytes, position);
        if (!step.valid) return false;
        position += step.length;
    }
    return true;
}

std::wstring DecodeDeviceText(std::string_view bytes) {
    // The choice covers the whole text: one malformed sequence sends every byte to the legacy
    // page.
    return DecodeText(IsValidUtf8(bytes) ? CP_UTF8 : GetLegacyCodePage(), bytes);
}

std::wstring DecodeText(UINT codePage, std::string_view bytes) {
    std::wstring text;
    text.reserve(bytes.size());
    StringOutput<wchar_t> out(text);
    // An unknown page gives the same empty string as empty input.
    if (!Decode(codePage, bytes, out)) return {};
    return text;
}

std::string EncodeText(UINT codePage, std::wstring_view text, bool* usedDefault) {
    std::string bytes;
    bytes.reserve(text.size());
    StringOutput<char> out(bytes);
    bool replaced = false;
    const bool known = Encode(codePage, text, kDefaultChar, replaced, out);
    // Written even for an unknown page, where it is false.
    if (usedDefault) *usedDefault = replaced;
    if (!known) return {};
    return bytes;
}

std::wstring DecodeUtf16Le(std::string_view bytes) {
    const size_t units = bytes.size() / 2;
    const auto unitAt = [bytes](size_t index) {
        // The unsigned casts stop bytes from 0x80 up from being sign-extended into the unit.
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[2 * index]) |
                                     static_cast<unsigned char>(bytes[2 * index + 1]) << 8);
    };
    std::wstring text;
    // One extra for the replacement an odd last byte adds.
    text.reserve(units + 1);
    for (size_t i = 0; i < units; ++i) {
        const char32_t unit = unitAt(i);
        if (unit < 0xD800 || unit > 0xDFFF) {
            text.push_back(static_cast<wchar_t>(unit));
            continue;
        }
        // The bounds test comes before the reads, since unitAt does not check its index.
        const bool pairs =
            unit <= 0xDBFF && i + 1 < units && unitAt(i + 1) >= 0xDC00 && unitAt(i + 1) <= 0xDFFF;
        if (!pairs) {
            text.push_back(kReplacementCharacter);
            continue;
        }
        ++i;
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        text.push_back(
            static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (unitAt(i) - 0xDC00)));
    }
    if (bytes.size() % 2 != 0) text.push_back(kReplacementCharacter);
    return text;
}

std::string EncodeUtf16Le(std::wstring_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    const auto putUnit = [&bytes](uint32_t unit) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    };
    for (const wchar_t character : text) {
        const uint32_t value =
            IsUnicodeScalar(character) ? static_cast<uint32_t>(character) : kReplacementCharacter;
        if (value < 0x10000) {
            putUnit(value);
        } else {
            // The reverse of DecodeUtf16Le: 0x1F600 leaves 0xF600, whose upper bits 0x3D give D83D
            // and lower ten bits 0x200 give DE00.
            putUnit(0xD800 + ((value - 0x10000) >> 10));
            putUnit(0xDC00 + ((value - 0x10000) & 0x3FF));
        }
    }
    return bytes;
}

const char* IconvNameForCodePage(UINT codePage) {
    for (const CodePageName& entry : kCodePageNames) {
        if (entry.codePage == codePage) return entry.iconvName;
    }
    return nullptr;
}

}  // namespace core

int MultiByteToWideChar(UINT codePage, DWORD /*flags*/, const char* source, int sourceLength,
                        wchar_t* destination, int destinationCapacity) {
    if (!source || sourceLength == 0 || sourceLength < -1 || destinationCapacity < 0) {
        return core::Fail(EINVAL);
    }
    // Length -1 counts the terminating null as input, so the output is terminated too; with an
    // explicit length no terminator is added.
    const size_t length =
        sourceLength == -1 ? std::strlen(source) + 1 : static_cast<size_t>(sourceLength);
    core::BoundedOutput<wchar_t> out(destination, static_cast<size_t>(destinationCapacity));
    if (!core::Decode(codePage, std::string_view(source, length), out)) return core::Fail(EINVAL);
    return core::Finish(out);
}

int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, const wchar_t* source, int sourceLength,
                        char* destination, int destinationCapacity, const char* defaultChar,
                        BOOL* usedDefault) {
    if (!source || sourceLength == 0 || sourceLength < -1 || destinationCapacity < 0) {
        return core::Fail(EINVAL);
    }
    const size_t length =
        sourceLength == -1 ? std::wcslen(source) + 1 : static_cast<size_t>(sourceLength);
    core::BoundedOutput<char> out(destination, static_cast<size_t>(destinationCapacity));
    bool replaced = false;
    if (!core::Encode(codePage, std::wstring_view(source, length),
                      defaultChar ? *defaultChar : core::kDefaultChar, replaced, out)) {
        return core::Fail(EINVAL);
    }
    const int written = core::Finish(out);
    // On failure the caller's flag is left as it was.
    if (written > 0 && usedDefault) *usedDefault = replaced ? TRUE : FALSE;
    return written;
}
