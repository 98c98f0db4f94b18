/*
 * Supplies the outline tests with counting allocation callbacks, conversion between record tables
 * and streams, and a reference fill worked out without the rasteriser. The callbacks share one
 * process-wide ledger, so a test resets it and then arms a failure relative to the count so far.
 * For the reference fill, contours are flattened to line segments, crossed with sample rows and
 * turned into a winding number per sample. Streams built here belong to malloc while mask pixels
 * belong to the bitmap library, so the two have different deleters.
 */
#include "tests/imaging/outline/outline_fixture.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <utility>

#include "imaging/outline/outline_reader.h"

namespace outlinetest {
namespace {

struct LedgerState {
    std::mutex lock;
    int allocs = 0;
    int frees = 0;
    std::set<void*> live;
    // An absolute value of allocs, as is throwAt. Zero means disarmed, because allocs is already
    // at least 1 when it is compared.
    int failAt = 0;
    int throwAt = 0;
};

LedgerState& State() {
    static LedgerState state;
    return state;
}

struct Segment {
    double x0, y0, x1, y1;
};

// Every contour as closed polylines, curves in 256 lines.
std::vector<Segment> Flatten(const void* outline) {
    std::vector<Segment> segments;
    glyphar::OutlineReader reader(outline);
    if (!reader.HasFirstPoint()) return segments;
    glyphar::OutlinePoint start = reader.FirstPoint(), current = start;
    auto line = [&](double x, double y) {
        segments.push_back({current.x, current.y, x, y});
        current = {float(x), float(y)};
    };
    auto lineExact = [&](glyphar::OutlinePoint p) {
        segments.push_back({current.x, current.y, p.x, p.y});
        current = p;
    };
    glyphar::OutlineRecord record;
    while (reader.Next(record)) {
        const auto* p = record.points;
        if (record.tag == OUTLINE_MOVE) {
            // A move first closes the contour being left, so open contours are filled as if
            // closed.
            lineExact(start);
            start = current = p[0];
        } else if (record.tag == OUTLINE_LINE) {
            lineExact(p[0]);
        } else {
            // Copied because line() advances current at each step, while the curve formula needs
            // the original start point.
            const glyphar::OutlinePoint s = current;
            for (int i = 1; i < 256; ++i) {
                const double t = i / 256.0, u = 1 - t;
                if (record.tag == OUTLINE_QUAD) {
                    line(u * u * s.x + 2 * t * u * p[0].x + t * t * p[1].x,
                         u * u * s.y + 2 * t * u * p[0].y + t * t * p[1].y);
                } else {
                    line(u * u * u * s.x + 3 * t * u * u * p[0].x + 3 * t * t * u * p[1].x + t * t * t * p[2].x,
                         u * u * u * s.y + 3 * t * u * u * p[0].y + 3 * t * t * u * p[1].y + t * t * t * p[2].y);
                }
            }
            // The 256th line ends on the stored end point, not on an evaluated one, so the next
            // record starts exactly there.
            lineExact(p[record.count - 1]);
        }
    }
    lineExact(start);
    return segments;
}

// Crossings of the horizontal line at y, sorted by x, with their winding
// direction: the winding number at x sums those to its right.
std::vector<std::pair<double, int>> Crossings(const std::vector<Segment>& segments, double y) {
    std::vector<std::pair<double, int>> crossings;
    for (const Segment& s : segments) {
        // The half-open test counts a vertex lying on y once: at y = 5, an edge from 0 to 5 is
        // skipped and one from 5 to 10 counts. It also drops horizontal edges, which would divide
        // by zero below.
        if ((s.y0 <= y) == (s.y1 <= y)) continue;
        crossings.push_back({s.x0 + (y - s.y0) * (s.x1 - s.x0) / (s.y1 - s.y0), s.y1 > s.y0 ? 1 : -1});
    }
    std::sort(crossings.begin(), crossings.end());
    return crossings;
}

}  // namespace

void Ledger::Reset() {
    LedgerState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    s.allocs = s.frees = s.failAt = s.throwAt = 0;
    // Forgets outstanding blocks without freeing them; passing one to CountedFree afterwards
    // aborts.
    s.live.clear();
}
int Ledger::Allocs() { return State().allocs; }
int Ledger::Frees() { return State().frees; }
int Ledger::Live() { return static_cast<int>(State().live.size()); }
// With 3 allocations counted, FailAt(1) stores 4, so the next call fails and the ones after it
// succeed again.
void Ledger::FailAt(int n) { State().failAt = State().allocs + n; }
void Ledger::ThrowAt(int n) { State().throwAt = State().allocs + n; }

void* CountedAlloc(uint32_t size) {
    LedgerState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    ++s.allocs;
    // A refused call stays counted in allocs but adds no live block, so no free is owed for it.
    if (s.allocs == s.failAt) return nullptr;
    if (s.allocs == s.throwAt) throw CallbackError();
    void* block = std::malloc(size);
    s.live.insert(block);
    return block;
}

void CountedFree(void* block) {
    LedgerState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    ++s.frees;
    if (s.live.erase(block) == 0) std::abort();  // not one of ours
    std::free(block);
}

std::ostream& operator<<(std::ostream& out, const Rec& rec) {
    out << "{" << rec.tag;
    for (float v : rec.xy) out << ", " << v;
    return out << "}";
}

void* MallocBlock(uint32_t size) { return std::malloc(size); }
void FreeBlock(void* block) { std::free(block); }

Stream MakeOutline(float x, float y, const std::vector<Rec>& records) {
    CGOutline builder;
    builder.Init(MallocBlock, FreeBlock);
    builder.MoveTo(x, y);
    for (const Rec& r : records) {
        const auto& v = r.xy;
        switch (r.tag) {
        case OUTLINE_MOVE: builder.MoveTo(v[0], v[1]); break;
        case OUTLINE_LINE: builder.LineTo(v[0], v[1]); break;
        case OUTLINE_QUAD: builder.QuadTo(v[0], v[1], v[2], v[3]); break;
        case OUTLINE_CUBIC: builder.CubicTo(v[0], v[1], v[2], v[3], v[4], v[5]); break;
        default: std::abort();
        }
    }
    return Stream(builder.Finish());
}

std::vector<Rec> RecordsOf(const void* stream) {
    std::vector<Rec> records;
    glyphar::OutlineReader reader(stream);
    if (!reader.HasFirstPoint()) return records;
    records.push_back({OUTLINE_BEGIN, {reader.FirstPoint().x, reader.FirstPoint().y}});
    glyphar::OutlineRecord record;
    while (reader.Next(record)) {
        Rec rec{record.tag, {}};
        for (int i = 0; i < record.count; ++i) {
            rec.xy.push_back(record.points[i].x);
            rec.xy.push_back(record.points[i].y);
        }
        records.push_back(rec);
    }
    return records;
}

void ReleaseCounted(void* stream) {
    // Null is filtered out here because CountedFree counts each call and aborts on a block it does
    // not hold as live.
    if (stream != nullptr) CountedFree(stream);
}

void FreeMask::operator()(HCBITMAP* mask) const {
    _bitmap_free(mask->pixels);
    delete mask;
}

Mask Rasterise(const void* outline, int rule) {
    HCBITMAP out{};
    const int32_t done = rule == 0 ? _raster_nor(outline, &out) : _raster_nzw(outline, &out);
    if (done == 0) return nullptr;
    return Mask(new HCBITMAP(out));
}

std::vector<int> OracleCoverage(const void* outline, int rule, const HCBITMAP& area) {
    const std::vector<Segment> segments = Flatten(outline);
    std::vector<int> inside(static_cast<size_t>(area.width) * area.height);
    for (int row = 0; row < area.height; ++row) {
        for (int sy = 0; sy < 16; ++sy) {
            const auto crossings = Crossings(segments, area.y + row + (sy + 0.5) / 16);
            // Starts with the sum of all crossings, since they all lie to the right of the first
            // sample until passed.
            int total = 0;
            for (const auto& c : crossings) total += c.second;
            // Walk the samples left to right, dropping crossings as they pass.
            size_t next = 0;
            for (int col = 0; col < area.width; ++col) {
                for (int sx = 0; sx < 16; ++sx) {
                    const double x = area.x + col + (sx + 0.5) / 16;
                    while (next < crossings.size() && crossings[next].first <= x) total -= crossings[next++].second;
                    // A total of 2 is outside under rule 0 and inside under the other rule.
                    inside[static_cast<size_t>(row) * area.width + col] += rule == 0 ? (total & 1) : (total != 0);
                }
            }
        }
    }
    std::vector<int> coverage(inside.size());
    // Scales 256 samples to 255 levels with rounding: 128 hits give (32640 + 128) / 256 = 128, and
    // 256 hits give 255.
    for (size_t i = 0; i < inside.size(); ++i) coverage[i] = (inside[i] * 255 + 128) / 256;
    return coverage;
}

double CoverageSum(const HCBITMAP& mask) {
    double sum = 0;
    for (int row = 0; row < mask.height; ++row) {
        // Rows advance by pitch but stop at width, which leaves the padding out of the sum.
        for (int col = 0; col < mask.width; ++col) sum += mask.pixels[static_cast<size_t>(row) * mask.pitch + col];
    }
    return sum;
}

}  // namespace outlinetest
