/*
 * Turns a decoded linear RGB image, its exposure data and optional skin regions into feature
 * vectors with a fixed order. names() and faceNames() set that order. image() fills a map keyed by
 * those names with luma means, clipping fractions, percentiles, a 16-bin histogram of display
 * luma, colour ratios and 3x3 zone means. vector() adds the exposure terms and reads the map back
 * in names() order, and the two-argument overload appends faceVector's seven values so the result
 * lines up with allNames(). percentiles() uses bucketed selection rather than a full sort, and
 * display values come from the sRGB curve, through a table when the input is an exact 16-bit code.
 */
#include "core/photo/features.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "core/base/ui_text.h"

namespace orvane::Features {

const std::array<float, 3>& luma() { return lumaWeights; }

const std::array<double, 8>& pct() {
    static const std::array<double, 8> values = {1, 5, 25, 50, 75, 90, 95, 99};
    return values;
}

// Built once: 7 summary names, 8 linear and 8 display percentiles, 16 histogram bins, 5 colour
// names, 9 zones and 8 exposure names, 61 in all; image() relies on the histogram names starting
// at index 23.
const std::vector<std::string>& names() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> v = {"lin_mean", "lin_logmean", "lin_center", "y_mean", "y_std", "clip_lo", "clip_hi"};
        for (double p : pct()) v.push_back("lin_p" + std::to_string(static_cast<int>(p)));
        for (double p : pct()) v.push_back("y_p" + std::to_string(static_cast<int>(p)));
        for (int i = 0; i < 16; ++i) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "hist%02d", i);
            v.push_back(buf);
        }
        for (const char* n : {"rg", "bg", "rg_mid", "bg_mid", "sat_mean"}) v.push_back(n);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) v.push_back("zone" + std::to_string(r) + std::to_string(c));
        for (const char* n : {"bv", "log2_iso", "av", "tv", "log_focala", "a7m4", "log_wb_r", "log_wb_b"}) v.push_back(n);
        return v;
    }();
    return list;
}

const std::vector<std::string>& faceNames() {
    static const std::vector<std::string> list = {"face_has",     "face_nfront",  "face_widest", "face_lum_med",
                                                  "face_lum_min", "face_lum_max", "face_area"};
    return list;
}

const std::vector<std::string>& allNames() {
    static const std::vector<std::string> list = [] {
        auto v = names();
        v.insert(v.end(), faceNames().begin(), faceNames().end());
        return v;
    }();
    return list;
}

namespace {
// Order-preserving map of a float to an unsigned key (negative values below positive ones).
std::uint32_t orderKey(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    // Negative floats get all bits flipped and positive ones get the sign bit set, so unsigned
    // order matches float order; for example +0.0f maps to 0x80000000 and -0.0f to 0x7FFFFFFF.
    return (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
}

// The values at the given ascending ranks, as a full sort would place them, in two passes: a
// histogram of the keys' top 16 bits finds each rank's bucket, then only those buckets are searched.
std::vector<float> valuesAtRanks(const std::vector<float>& values, const std::vector<std::size_t>& ranks) {
    // One slot more than the 65536 buckets: each count is stored one place up, so after the
    // running sum counts[b] holds how many values fall in buckets below b.
    std::vector<std::uint32_t> counts(65537, 0);
    for (float v : values) ++counts[(orderKey(v) >> 16) + 1];
    for (std::size_t b = 1; b < counts.size(); ++b) counts[b] += counts[b - 1];  // counts[b]: values below bucket b

    std::vector<std::uint32_t> bucketOf(ranks.size());
    std::vector<std::uint32_t> wanted;
    for (std::size_t r = 0; r < ranks.size(); ++r) {
        // The last bucket whose lower count is at most the rank is the one holding it, and it is
        // never empty. Ranks must be ascending and below values.size(), which keeps the buckets
        // ascending so the back() check removes duplicates.
        const auto b = static_cast<std::uint32_t>(std::upper_bound(counts.begin(), counts.end(), ranks[r]) - counts.begin() - 1);
        bucketOf[r] = b;
        if (wanted.empty() || wanted.back() != b) wanted.push_back(b);
    }
    std::vector<std::vector<float>> members(wanted.size());
    // Maps a bucket to its index in members, or -1, so the second pass copies only the values of
    // the buckets that hold a wanted rank.
    std::vector<int> slot(65536, -1);
    for (std::size_t w = 0; w < wanted.size(); ++w) {
        slot[wanted[w]] = static_cast<int>(w);
        members[w].reserve(counts[wanted[w] + 1] - counts[wanted[w]]);
    }
    for (float v : values)
        if (int w = slot[orderKey(v) >> 16]; w >= 0) members[static_cast<std::size_t>(w)].push_back(v);

    std::vector<float> out(ranks.size());
    for (std::size_t r = 0; r < ranks.size(); ++r) {
        auto& m = members[static_cast<std::size_t>(slot[bucketOf[r]])];
        const std::size_t local = ranks[r] - counts[bucketOf[r]];
        // Several ranks may share one bucket; each call only reorders that bucket's values, so
        // earlier answers stay valid. The comparator uses the same key order as the buckets.
        std::nth_element(m.begin(), m.begin() + static_cast<std::ptrdiff_t>(local), m.end(),
                         [](float a, float b) { return orderKey(a) < orderKey(b); });
        out[r] = m[local];
    }
    return out;
}
}  // namespace

std::vector<double> percentiles(const std::vector<float>& values) {
    // Needs at least one value. Each percentile is interpolated between the sorted values at
    // floor(c) and the next rank, with c = p/100 × (count-1).
    if (values.empty()) throw FeatureError(ORVANE_TEXT("percentile cerut pentru o listă goală"));
    const std::size_t count = values.size();
    std::vector<std::size_t> ranks;
    for (double p : pct()) {
        const auto i = static_cast<std::size_t>(std::floor(p / 100.0 * static_cast<double>(count - 1)));
        ranks.push_back(i);
        ranks.push_back(std::min(count - 1, i + 1));
    }
    std::sort(ranks.begin(), ranks.end());
    // Interpolation neighbours often coincide, so duplicates are dropped before the selection.
    // rank() below finds each index by binary search in this list.
    ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
    const std::vector<float> at = valuesAtRanks(values, ranks);
    auto rank = [&](std::size_t k) -> double {
        return at[static_cast<std::size_t>(std::lower_bound(ranks.begin(), ranks.end(), k) - ranks.begin())];
    };
    std::vector<double> out;
    out.reserve(pct().size());
    for (double p : pct()) {
        const double c = p / 100.0 * static_cast<double>(count - 1);
        const std::size_t i = static_cast<std::size_t>(std::floor(c));
        const std::size_t j = std::min(count - 1, i + 1);
        const double si = rank(i);
        const double sj = rank(j);
        // For example, with 5 values and p = 90, c = 3.6, so the result is s3 + 0.6 × (s4 - s3);
        // with p = 25, c = 1 and the result is s1 exactly.
        out.push_back(si + (c - static_cast<double>(i)) * (sj - si));
    }
    return out;
}

namespace {
constexpr float kCodeScale = 1.0f / 65535.0f;

float srgbEncode(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    // The sRGB transfer curve, with 0.41666666 as 1/2.4, applied after clamping to [0, 1].
    return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 0.41666666f) - 0.055f;
}

// The display value of every 16-bit code, computed by the same formula, so a lookup is exact.
const std::vector<float>& srgbTable() {
    static const std::vector<float> table = [] {
        std::vector<float> t(65536);
        for (std::size_t k = 0; k < t.size(); ++k) t[k] = srgbEncode(static_cast<float>(k) * kCodeScale);
        return t;
    }();
    return table;
}
}  // namespace

std::map<std::string, double> image(const RawImage& raw) {
    // At least 3 in each dimension keeps the 3x3 zones and the centre block non-empty, so their
    // means never divide by zero; for h = 3 each zone row range is one row.
    if (raw.w < 3 || raw.h < 3)
        throw FeatureError(fillText(ORVANE_TEXT("Imaginea este prea mică pentru măsurare (%1x%2)"),
                                    {std::to_string(raw.w), std::to_string(raw.h)}));
    const std::size_t w = static_cast<std::size_t>(raw.w);
    const std::size_t h = static_cast<std::size_t>(raw.h);
    const std::size_t n = w * h;
    // lin holds interleaved RGB, three floats per pixel in row order.
    if (raw.lin.size() != 3 * n)
        throw FeatureError(ORVANE_TEXT("Imaginea are un număr greșit de valori pentru mărimea ei"));

    const float kr = luma()[0], kg = luma()[1], kb = luma()[2];
    std::vector<float> yl(n), ys(n);
    double sumYl = 0, sumLog = 0, sumYs = 0, sumSat = 0;
    double sumR = 0, sumG = 0, sumB = 0, midR = 0, midG = 0, midB = 0;
    std::size_t midCount = 0, clipLo = 0, clipHi = 0;
    std::array<std::size_t, 16> bins{};
    const auto& table = srgbTable();
    auto encode = [&table](float v) {
        // Decoded raw values are 16-bit codes over 65535: those read the exact answer from the table.
        const long code = std::lrint(v * 65535.0f);
        // The round trip through code × kCodeScale accepts only values that are exactly a 16-bit
        // code, so the table gives the same float as calling srgbEncode directly.
        if (code >= 0 && code <= 65535 && static_cast<float>(code) * kCodeScale == v)
            return table[static_cast<std::size_t>(code)];
        return srgbEncode(v);
    };
    const float* px = raw.lin.data();
    for (std::size_t i = 0; i < n; ++i, px += 3) {
        const float r = px[0], g = px[1], b = px[2];
        const float l = kr * r + kg * g + kb * b;
        const float rd = encode(r), gd = encode(g), bd = encode(b);
        const float s = kr * rd + kg * gd + kb * bd;
        const float mx = std::max({rd, gd, bd}), mn = std::min({rd, gd, bd});
        yl[i] = l;
        ys[i] = s;
        sumYl += l;
        // The small offset keeps log2 finite for black pixels.
        sumLog += std::log2(l + 0.0001f);
        sumYs += s;
        sumSat += (mx - mn) / (mx + 0.001f);
        // Dark clipping is judged on display luma and bright clipping on linear luma.
        if (s < 0.02f) ++clipLo;
        if (l >= 0.99f) ++clipHi;
        // floor(16s) is capped at 15, so s = 1 lands in the top bin; values outside [0, 1] fall in
        // no bin.
        if (s >= 0 && s <= 1) ++bins[std::min(static_cast<std::size_t>(std::floor(16 * s)), std::size_t{15})];
        sumR += r;
        sumG += g;
        sumB += b;
        // Only pixels with mid-range display luma feed the mid colour ratios, which replace the
        // whole-image ratios only when more than 100 such pixels exist.
        if (s > 0.05f && s < 0.9f) {
            ++midCount;
            midR += r;
            midG += g;
            midB += b;
        }
    }
    const double dn = static_cast<double>(n);
    std::map<std::string, double> f;
    f["lin_mean"] = sumYl / dn;
    f["lin_logmean"] = sumLog / dn;
    double center = 0;
    std::size_t centerCount = 0;
    // The centre is the middle half in each dimension, from w/4 up to but not including 3w/4.
    for (std::size_t y = h / 4; y < 3 * h / 4; ++y)
        for (std::size_t x = w / 4; x < 3 * w / 4; ++x, ++centerCount) center += yl[y * w + x];
    f["lin_center"] = center / static_cast<double>(centerCount);
    const double yMean = sumYs / dn;
    f["y_mean"] = yMean;
    double var = 0;
    for (float s : ys) var += (s - yMean) * (s - yMean);
    f["y_std"] = std::sqrt(var / dn);
    f["clip_lo"] = static_cast<double>(clipLo) / dn;
    f["clip_hi"] = static_cast<double>(clipHi) / dn;
    const auto linP = percentiles(yl);
    const auto yP = percentiles(ys);
    for (std::size_t k = 0; k < pct().size(); ++k) {
        const std::string p = std::to_string(static_cast<int>(pct()[k]));
        f["lin_p" + p] = linP[k];
        f["y_p" + p] = yP[k];
    }
    // Index 23 is where hist00 sits in names().
    for (std::size_t k = 0; k < 16; ++k) f[names()[23 + k]] = static_cast<double>(bins[k]) / dn;
    const double rg = sumR / sumG, bg = sumB / sumG;
    f["rg"] = rg;
    f["bg"] = bg;
    f["rg_mid"] = midCount > 100 ? midR / midG : rg;
    f["bg_mid"] = midCount > 100 ? midB / midG : bg;
    f["sat_mean"] = sumSat / dn;
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t c = 0; c < 3; ++c) {
            double sum = 0;
            std::size_t count = 0;
            for (std::size_t y = r * h / 3; y < (r + 1) * h / 3; ++y)
                for (std::size_t x = c * w / 3; x < (c + 1) * w / 3; ++x, ++count) sum += ys[y * w + x];
            f["zone" + std::to_string(r) + std::to_string(c)] = sum / static_cast<double>(count);
        }
    }
    return f;
}

std::vector<double> vector(const RawImage& raw) {
    auto stats = image(raw);
    const double aperture = raw.aperture, shutter = raw.shutter, iso = raw.iso, focal = raw.focal;
    // bv equals av + tv - log2(iso/100). For f/4, 1/100 s and ISO 100: av = 4, tv ≈ 6.64, bv ≈
    // 10.64.
    stats["bv"] = 2 * std::log2(aperture) - std::log2(shutter) - std::log2(iso / 100);
    stats["log2_iso"] = std::log2(iso);
    stats["av"] = 2 * std::log2(aperture);
    stats["tv"] = -std::log2(shutter);
    stats["log_focala"] = std::log(focal);
    // 1 when the model string matches this one name exactly, otherwise 0.
    stats["a7m4"] = raw.model == "ILCE-7M4" ? 1.0 : 0.0;
    stats["log_wb_r"] = std::log(static_cast<double>(raw.wb[0]));
    stats["log_wb_b"] = std::log(static_cast<double>(raw.wb[2]));
    std::vector<double> out;
    out.reserve(names().size());
    // at() throws if a name in names() was never filled, so the map and the name list must stay in
    // step.
    for (const auto& name : names()) out.push_back(stats.at(name));
    return out;
}

std::vector<double> faceVector(const std::vector<SkinRegion>& skin) {
    std::vector<const SkinRegion*> usable;
    for (const auto& r : skin)
        if (r.lum && *r.lum > 0.001) usable.push_back(&r);
    // With no usable region the vector still has seven values, in faceNames() order.
    if (usable.empty()) return {0, 0, 0, -12, -12, -12, 0};
    double widest = 0, area = 0;
    for (const auto* r : usable) {
        widest = std::max(widest, r->right - r->left);
        area += (r->right - r->left) * (r->bottom - r->top);
    }
    std::vector<double> lums;
    // The widest region always passes this test, so lums is never empty. For widths 0.4, 0.3 and
    // 0.1 the threshold is 0.2 and two regions count.
    for (const auto* r : usable)
        if (r->right - r->left >= 0.5 * widest) lums.push_back(*r->lum);
    std::sort(lums.begin(), lums.end());
    auto lg = [](double v) { return std::log2(std::max(v, 0.0001)); };
    // For an even count the median index size/2 picks the upper of the two middle values.
    return {1, static_cast<double>(lums.size()), widest, lg(lums[lums.size() / 2]), lg(lums.front()), lg(lums.back()), area};
}

std::vector<double> vector(const RawImage& raw, const std::vector<SkinRegion>& skin) {
    auto out = vector(raw);
    auto face = faceVector(skin);
    // The result has names().size() + 7 values, in the order of allNames().
    out.insert(out.end(), face.begin(), face.end());
    return out;
}

}  // namespace orvane::Features
