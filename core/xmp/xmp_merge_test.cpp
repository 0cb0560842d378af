/*
 * Exercises the merge of develop settings into existing sidecars, the check that compares a merge
 * with its original, and the writing of fresh sidecars. Sidecar texts are built by small helpers:
 * a verbose one shaped like another program's output, and a compact one-line form whose first
 * description takes attributes and children. Most tests run the neutral preset with fixed values,
 * so its written attributes are known text. They then compare the output exactly or search it for
 * substrings. Failures are checked through MergeError's kind and its Romanian text or detail. Mask
 * tests read correction names back in order with a plain text search.
 */
#include "core/xmp/xmp_merge.h"

#include <gtest/gtest.h>

#include <regex>

#include "core/masks/teeth_mask.h"
#include "core/xmp/xmp_test_support.h"

namespace orvane {
namespace {

using testing::kCrs;
using testing::kRdf;
using testing::neutralPreset;
using testing::presetFrom;
using testing::presetText;
using Set = std::set<std::string, std::less<>>;

// Namespace bound to the xmp prefix in the foreign sidecar, so xmp:Rating is an attribute outside
// crs that must survive.
const std::string kXmp = "http://ns.adobe.com/xap/1.0/";

// What another program writes: packet wrapper, comments, its own toolkit, one description.
std::string foreignSidecar() {
    // Attributes are spread over several lines and managed keys (Version, Exposure2012,
    // Temperature) are mixed with unmanaged ones (Contrast2012, Tint). This lets the expected
    // output show both what moves and what stays in place.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
           "<!-- before -->\n"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Adobe XMP Core 7.0\">\n"
           " <rdf:RDF xmlns:rdf=\"" + kRdf + "\">\n"
           "  <rdf:Description rdf:about=\"\"\n"
           "    xmlns:xmp=\"" + kXmp + "\"\n"
           "    xmlns:crs=\"" + kCrs + "\"\n"
           "   xmp:Rating=\"3\"\n"
           "   crs:Version=\"14.0\"\n"
           "   crs:Exposure2012=\"+1.00\"\n"
           "   crs:Temperature=\"4500\"\n"
           "   crs:Contrast2012=\"+5\"\n"
           "   crs:Tint=\"+3\">\n"
           "   <!-- inside -->\n"
           "   <crs:ToneCurvePV2012>\n"
           "    <rdf:Seq>\n"
           "     <rdf:li>0, 0</rdf:li>\n"
           "    </rdf:Seq>\n"
           "   </crs:ToneCurvePV2012>\n"
           "  </rdf:Description>\n"
           " </rdf:RDF>\n"
           "</x:xmpmeta>\n"
           "<?xpacket end=\"w\"?>";
}

// descriptionAttrs follow the crs declaration on the first description, content becomes its
// children, and `more` is placed after that description inside rdf:RDF, for example a second
// description.
std::string sidecarWith(const std::string& descriptionAttrs, const std::string& content,
                        const std::string& more = "") {
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Vendrel\"><rdf:RDF xmlns:rdf=\"" + kRdf +
           "\"><rdf:Description rdf:about=\"\" xmlns:crs=\"" + kCrs + "\" " + descriptionAttrs + ">" + content +
           "</rdf:Description>" + more + "</rdf:RDF></x:xmpmeta>";
}

// The neutral preset with exposure 0.333, temperature 5001 and no tint, overrides or extra pairs.
// These numbers show up in the output as +0.33 and 5001, so a test can tell written values from
// kept ones.
std::string mergeNeutral(const std::string& existing, const TeethMask::Spec* masks = nullptr, const Set& skipping = {}) {
    return neutralPreset().merged(existing, 0.333, 5001, std::nullopt, {}, {}, masks, skipping);
}

// The attributes a neutral merge appends after the kept ones, in the order written: 0.333 comes
// out as +0.33 and 5001 stays whole.
const std::string kOurs =
    " crs:Version=\"15.4\" crs:ProcessVersion=\"15.4\" crs:ConvertToGrayscale=\"False\" crs:HasSettings=\"True\""
    " crs:WhiteBalance=\"Custom\" crs:Temperature=\"5001\" crs:Exposure2012=\"+0.33\"";

// Shared by the plain test and the Romanian-locale test, so the exact expected text also proves
// the number formatting does not follow the locale.
void checkForeignSidecarMerge() {
    const std::string out = mergeNeutral(foreignSidecar());
    // The XML declaration is not written back, while the comments and packet instructions are
    // kept. Declarations move ahead of rdf:about, and the managed Version, Exposure2012 and
    // Temperature are dropped from their places. Our attributes then follow the kept Rating,
    // Contrast2012 and Tint. The neutral preset brings no tone curve, so the sidecar's stays. The
    // closing packet instruction follows </x:xmpmeta> directly, and the text ends with two
    // newlines.
    const std::string expected =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<!-- before -->\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Adobe XMP Core 7.0\">\n"
        " <rdf:RDF xmlns:rdf=\"" + kRdf + "\">\n"
        "  <rdf:Description xmlns:xmp=\"" + kXmp + "\" xmlns:crs=\"" + kCrs +
        "\" rdf:about=\"\" xmp:Rating=\"3\" crs:Contrast2012=\"+5\" crs:Tint=\"+3\"" + kOurs + ">\n"
        "   <!-- inside -->\n"
        "   <crs:ToneCurvePV2012>\n"
        "    <rdf:Seq>\n"
        "     <rdf:li>0, 0</rdf:li>\n"
        "    </rdf:Seq>\n"
        "   </crs:ToneCurvePV2012>\n"
        "  </rdf:Description>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta><?xpacket end=\"w\"?>\n"
        "\n";
    EXPECT_EQ(out, expected);
}

TEST(XmpMerge, replacesOnlyManagedSettingsAndKeepsTheRest) { checkForeignSidecarMerge(); }

TEST(XmpMerge, replacesOnlyManagedSettingsUnderTheRomanianLocale) {
    testing::RomanianLocale ro;
    // The locale may be missing on a build machine; without it the test would prove nothing, so it
    // is skipped.
    if (!ro.active()) GTEST_SKIP() << "ro_RO.UTF-8 is not installed";
    checkForeignSidecarMerge();
    auto preset = presetFrom(presetText("crs:Exposure2012=\"+0.50\""));
    // Traced numbers: -1.254 is written as -1.25, temperature 5500.5 as 5501, tint 4.5 as +5 and
    // the Clarity2012 override 15 as +15. The preset's own +0.50 exposure gives way to the
    // argument.
    EXPECT_NE(preset.merged(sidecarWith("", ""), -1.254, 5500.5, 4.5, {{"Clarity2012", 15}}, {}, nullptr, {})
                  .find(" crs:Exposure2012=\"-1.25\" crs:WhiteBalance=\"Custom\" crs:Temperature=\"5501\" "
                        "crs:Tint=\"+5\" crs:HasSettings=\"True\" crs:Clarity2012=\"+15\""),
              std::string::npos);
}

// Skipping Temperature keeps the sidecar's 4500 where it stood, and the 5001 from the call appears
// nowhere. Our attributes start after the kept ones.
TEST(XmpMerge, skippedKeysKeepTheSidecarsValues) {
    const std::string out = mergeNeutral(sidecarWith("crs:Temperature=\"4500\" crs:Sharpness=\"40\"", ""), nullptr,
                                         {"Temperature"});
    EXPECT_NE(out.find("rdf:about=\"\" crs:Temperature=\"4500\" crs:Sharpness=\"40\" crs:Version=\"15.4\""),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("5001"), std::string::npos);
}

// The managed set includes the preset's tone curve and applies to every description. The second
// description loses its Exposure2012 attribute and its Temperature element, even though our
// attributes go only into the first.
TEST(XmpMerge, managedElementsAreReplacedInEveryDescription) {
    auto preset = presetFrom(presetText(
        "crs:Version=\"15.4\"",
        "<crs:ToneCurvePV2012><rdf:Seq><rdf:li>0, 10</rdf:li></rdf:Seq></crs:ToneCurvePV2012>"));
    const std::string existing = sidecarWith(
        "crs:Shadows2012=\"+7\"",
        "<crs:Exposure2012>+1.00</crs:Exposure2012><crs:ToneCurvePV2012><rdf:Seq><rdf:li>0, 0</rdf:li></rdf:Seq>"
        "</crs:ToneCurvePV2012><crs:Look><rdf:Description crs:Name=\"x\"/></crs:Look>",
        "<rdf:Description rdf:about=\"\" xmlns:crs=\"" + kCrs +
            "\" crs:Exposure2012=\"+2.00\" crs:Saturation=\"+4\"><crs:Temperature>3000</crs:Temperature>"
            "</rdf:Description>");
    const std::string out = preset.merged(existing, 0.5, 5000, std::nullopt, {}, {}, nullptr, {});
    // crs:Look, which is not managed, stays in place; the preset's tone curve is appended after
    // the kept children with a newline before it. The second description, left without children,
    // is written self-closed with only Saturation.
    const std::string expected =
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"Vendrel\"><rdf:RDF xmlns:rdf=\"" + kRdf +
        "\"><rdf:Description xmlns:crs=\"" + kCrs +
        "\" rdf:about=\"\" crs:Shadows2012=\"+7\" crs:Version=\"15.4\" crs:WhiteBalance=\"Custom\" "
        "crs:Temperature=\"5000\" crs:Exposure2012=\"+0.50\" crs:HasSettings=\"True\">"
        "<crs:Look><rdf:Description crs:Name=\"x\"/></crs:Look>\n"
        "<crs:ToneCurvePV2012><rdf:Seq><rdf:li>0, 10</rdf:li></rdf:Seq></crs:ToneCurvePV2012></rdf:Description>"
        "<rdf:Description xmlns:crs=\"" + kCrs + "\" rdf:about=\"\" crs:Saturation=\"+4\"/>"
        "</rdf:RDF></x:xmpmeta>\n";
    EXPECT_EQ(out, expected);
}

// The sidecar binds the crs namespace under `cr` and the preset under `c`. Managed keys are
// matched by namespace, so cr:Exposure2012 is removed while cr:Clarity2012 is kept. Our attributes
// are written with a newly declared crs prefix.
TEST(XmpMerge, writesWithCrsWhenTheSidecarUsesAnotherPrefix) {
    const std::string existing = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"" + kRdf +
                                 "\"><rdf:Description xmlns:cr=\"" + kCrs +
                                 "\" cr:Exposure2012=\"+1.00\" cr:Clarity2012=\"+3\"/></rdf:RDF></x:xmpmeta>";
    auto preset = presetFrom("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"" + kRdf +
                             "\"><rdf:Description xmlns:c=\"" + kCrs +
                             "\"><c:ToneCurvePV2012><rdf:Seq><rdf:li>0, 0</rdf:li></rdf:Seq></c:ToneCurvePV2012>"
                             "</rdf:Description></rdf:RDF></x:xmpmeta>");
    const std::string out = preset.merged(existing, 1, 5000, std::nullopt, {}, {}, nullptr, {});
    EXPECT_NE(out.find("<rdf:Description xmlns:cr=\"" + kCrs + "\" xmlns:crs=\"" + kCrs +
                       "\" cr:Clarity2012=\"+3\" crs:WhiteBalance=\"Custom\""),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("cr:Exposure2012"), std::string::npos);
    // The preset's element keeps its own prefix and says what it means.
    EXPECT_NE(out.find("<c:ToneCurvePV2012 xmlns:c=\"" + kCrs + "\">"), std::string::npos) << out;
}

// Each case must throw MergeError with the given kind, and what() and errorDescription() must both
// equal the Romanian text. The fourth case shows the merge wants the RDF element under the prefix
// rdf itself: the right namespace under `r` still counts as missing.
TEST(XmpMerge, refusesSidecarsItCannotMergeSafely) {
    struct Case {
        const char* label;
        std::string existing;
        MergeError::Kind kind;
        std::string text;
    };
    const std::string rdfOpen = "<rdf:RDF xmlns:rdf=\"" + kRdf + "\">";
    const std::vector<Case> cases = {
        {"not XML", "<x:xmpmeta", MergeError::Kind::unreadable,
         "XMP-ul existent nu se poate îmbina (XML invalid); nu s-a scris nimic."},
        {"two roots", "<a/><b/>", MergeError::Kind::unreadable,
         "XMP-ul existent nu se poate îmbina (XML invalid); nu s-a scris nimic."},
        {"root is rdf:RDF", rdfOpen + "<rdf:Description/></rdf:RDF>", MergeError::Kind::unreadable,
         "XMP-ul existent nu se poate îmbina (lipsește x:xmpmeta); nu s-a scris nimic."},
        {"RDF with another prefix",
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><r:RDF xmlns:r=\"" + kRdf + "\"><r:Description/></r:RDF></x:xmpmeta>",
         MergeError::Kind::unreadable, "XMP-ul existent nu se poate îmbina (lipsește rdf:RDF); nu s-a scris nimic."},
        {"no description", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">" + rdfOpen + "</rdf:RDF></x:xmpmeta>",
         MergeError::Kind::unreadable,
         "XMP-ul existent nu se poate îmbina (lipsește rdf:Description); nu s-a scris nimic."},
        {"crs bound elsewhere",
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">" + rdfOpen +
             "<rdf:Description xmlns:crs=\"urn:other\" crs:Exposure2012=\"1\"/></rdf:RDF></x:xmpmeta>",
         MergeError::Kind::foreignNamespace,
         "XMP-ul existent folosește prefixul crs pentru alt spațiu de nume; nu s-a scris nimic."},
    };
    for (const auto& c : cases) {
        try {
            mergeNeutral(c.existing);
            // ADD_FAILURE rather than FAIL, so one case that merges by mistake does not stop the
            // rest from running.
            ADD_FAILURE() << c.label;
        } catch (const MergeError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.label;
            EXPECT_EQ(e.what(), c.text) << c.label;
            EXPECT_EQ(e.errorDescription(), c.text) << c.label;
        }
    }
}

// A mask item as another program or an earlier export wrote it.
std::string maskItem(const std::string& name) {
    // A correction with a name and one aggregate mask, carrying no identifiers.
    return "<rdf:li><rdf:Description crs:What=\"Correction\" crs:CorrectionName=\"" + name +
           "\"><crs:CorrectionMasks><rdf:Seq><rdf:li><rdf:Description crs:What=\"Mask/Aggregate\"/></rdf:li>"
           "</rdf:Seq></crs:CorrectionMasks></rdf:Description></rdf:li>";
}

std::string groupOf(const std::vector<std::string>& names) {
    std::string g = "<crs:MaskGroupBasedCorrections><rdf:Seq>";
    for (const auto& n : names) g += maskItem(n);
    return g + "</rdf:Seq></crs:MaskGroupBasedCorrections>";
}

// Returns every CorrectionName value in document order; it matches the literal crs prefix, so
// items written under another prefix are not seen.
std::vector<std::string> correctionNames(const std::string& text) {
    std::vector<std::string> out;
    const std::string key = "crs:CorrectionName=\"";
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        auto start = at + key.size();
        out.push_back(text.substr(start, text.find('"', start) - start));
    }
    return out;
}

// Steps one character past each hit, so overlapping occurrences are also counted.
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Two dabs give Spec::set a teeth region to build our mask from.
TeethRegion teeth() {
    TeethRegion r;
    r.dabs = {{0.4, 0.5}, {0.41, 0.5}};
    return r;
}

// Both teeth-whitening items, under either name, are dropped, and the sidecar's other corrections
// keep their order. The mask built from the spec is appended last under the name "Vendrel – Albire
// dinți".
TEST(XmpMerge, rebuildsTheMaskGroupWithOurMasksLast) {
    const std::string existing =
        sidecarWith("crs:Clarity2012=\"+3\"",
                    groupOf({"Vendrel – Albire dinți", "Vendrel – Netezire piele", "Manual", "Orvane Studio – Subiect",
                             "Orvane Studio – Albire dinți"}) +
                        "<crs:Look/>");
    const auto spec = TeethMask::Spec::set({teeth()}, 40);
    const std::string out = mergeNeutral(existing, &spec);
    EXPECT_EQ(correctionNames(out), (std::vector<std::string>{"Vendrel – Netezire piele", "Manual",
                                                              "Orvane Studio – Subiect", "Vendrel – Albire dinți"}));
    EXPECT_EQ(count(out, "<crs:MaskGroupBasedCorrections"), 1u);
    // The rebuilt group is moved after the kept children and declares crs on itself.
    EXPECT_NE(out.find("<crs:Look/>\n<crs:MaskGroupBasedCorrections xmlns:crs="), std::string::npos) << out;
    // The strength 40 is written as the amount 0.400000.
    EXPECT_NE(out.find("crs:CorrectionAmount=\"0.400000\""), std::string::npos);
}

// Only the skin part asks for removal. The first case drops just the skin-smoothing item; in the
// second the group becomes empty and must vanish entirely.
TEST(XmpMerge, removingAMaskDropsAnEmptyGroup) {
    TeethMask::Spec removeSkin;
    removeSkin.skin = TeethMask::Spec::Part<SkinRegion>::remove();
    struct Case {
        const char* label;
        std::vector<std::string> before;
        std::vector<std::string> after;
    };
    for (const auto& c : std::vector<Case>{
             {"others remain", {"Manual", "Vendrel – Netezire piele", "Vendrel – Subiect"}, {"Manual", "Vendrel – Subiect"}},
             {"only skin", {"Orvane Studio – Netezire piele"}, {}},
         }) {
        const std::string out = mergeNeutral(sidecarWith("", groupOf(c.before)), &removeSkin);
        EXPECT_EQ(correctionNames(out), c.after) << c.label;
        // The search has no leading '<', so a surviving group counts twice: its opening and its
        // closing tag.
        EXPECT_EQ(count(out, "MaskGroupBasedCorrections"), c.after.empty() ? 0u : 2u) << c.label;
    }
    // A mask request that changes nothing leaves the group where it is, once.
    TeethMask::Spec nothing;
    const std::string same = mergeNeutral(sidecarWith("", groupOf({"Manual"})), &nothing);
    EXPECT_EQ(count(same, "<crs:MaskGroupBasedCorrections"), 1u);
    // An empty spec must give exactly the text of a merge with no mask request at all.
    EXPECT_EQ(same, mergeNeutral(sidecarWith("", groupOf({"Manual"}))));
}

// Three layouts the rebuild refuses: a group in a second description, a group holding rdf:Bag
// instead of rdf:Seq, and two groups in one description. Each must fail as unreadable when a mask
// request is given.
TEST(XmpMerge, masksItCouldNotCarryOverFailTheMergeInsteadOfVanishing) {
    const auto spec = TeethMask::Spec::set({teeth()}, 40);
    const std::string secondDescription = "<rdf:Description rdf:about=\"\" xmlns:crs=\"" + kCrs + "\">" +
                                          groupOf({"Manual"}) + "</rdf:Description>";
    const std::string bag = "<crs:MaskGroupBasedCorrections><rdf:Bag><rdf:li>x</rdf:li></rdf:Bag></crs:MaskGroupBasedCorrections>";
    for (const auto& existing : {sidecarWith("", groupOf({"Manual"}), secondDescription), sidecarWith("", bag),
                                 sidecarWith("", groupOf({"Manual"}) + groupOf({"Second"}))}) {
        try {
            mergeNeutral(existing, &spec);
            FAIL() << existing;
        } catch (const MergeError& e) {
            EXPECT_EQ(e.kind(), MergeError::Kind::unreadable);
        }
        // Without masks to rebuild, the same sidecars merge and keep their groups.
        EXPECT_NO_THROW(mergeNeutral(existing));
    }
}

// The preset carries its own group, "Din preset" plus a teeth item, and the sidecar has Manual
// plus a teeth item.
TEST(XmpMerge, aPresetsMaskGroupIsFoldedIntoTheRebuiltOne) {
    auto preset = presetFrom(presetText("crs:Version=\"15.4\"", groupOf({"Din preset", "Vendrel – Albire dinți"})));
    const std::string existing = sidecarWith("", groupOf({"Manual", "Vendrel – Albire dinți"}));

    // Without a mask request the preset's group replaces the sidecar's.
    const std::string plain = preset.merged(existing, 0, 5000, std::nullopt, {}, {}, nullptr, {});
    // With no request, the preset's group replaces the sidecar's whole, so Manual is lost.
    EXPECT_EQ(correctionNames(plain), (std::vector<std::string>{"Din preset", "Vendrel – Albire dinți"}));

    const auto spec = TeethMask::Spec::set({teeth()}, 30);
    const std::string out = preset.merged(existing, 0, 5000, std::nullopt, {}, {}, &spec, {});
    EXPECT_EQ(count(out, "<crs:MaskGroupBasedCorrections"), 1u) << out;
    // Order after folding: the preset's items, then the sidecar's kept items, then the rebuilt
    // teeth mask. The preset's and the sidecar's teeth items are both dropped.
    EXPECT_EQ(correctionNames(out), (std::vector<std::string>{"Din preset", "Manual", "Vendrel – Albire dinți"}));

    // Exporting again does not pile up copies of the preset's masks.
    const std::string again = preset.merged(out, 0, 5000, std::nullopt, {}, {}, &spec, {});
    // The text from the previous merge already holds "Din preset", yet it appears once again.
    EXPECT_EQ(correctionNames(again), (std::vector<std::string>{"Din preset", "Manual", "Vendrel – Albire dinți"}));
    // Removing our mask keeps the preset's and the sidecar's.
    const auto remove = TeethMask::Spec::remove();
    EXPECT_EQ(correctionNames(preset.merged(out, 0, 5000, std::nullopt, {}, {}, &remove, {})),
              (std::vector<std::string>{"Din preset", "Manual"}));
}

// The kept item's attribute uses `cr`, which is declared only on the description. With a removal
// request the item would have to be carried into a rebuilt group, and the merge refuses with the
// local-corrections text instead.
TEST(XmpMerge, aKeptMaskWithAnUndeclaredPrefixFailsTheMerge) {
    const std::string existing =
        sidecarWith("xmlns:cr=\"" + kCrs + "\"",
                    "<crs:MaskGroupBasedCorrections><rdf:Seq><rdf:li><rdf:Description cr:CorrectionName=\"Manual\"/>"
                    "</rdf:li></rdf:Seq></crs:MaskGroupBasedCorrections>");
    const auto spec = TeethMask::Spec::remove();
    try {
        mergeNeutral(existing, &spec);
        FAIL();
    } catch (const MergeError& e) {
        EXPECT_EQ(e.what(), std::string("XMP-ul existent nu se poate îmbina (corecții locale); nu s-a scris nimic."));
    }
}

// In attributes, &#10; and &#9; must stay as references, along with &amp;, &lt;, &gt; and &quot;.
// In text, &#65; comes back as A, and the CDATA section as escaped text.
TEST(XmpMerge, textAndValuesSurviveTheRoundTrip) {
    const std::string existing = sidecarWith(
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" dc:note=\"a&#10;b&#9;c &amp; &lt;d&gt; &quot;q&quot;\"",
        "<dc:title>&#65;&amp;<![CDATA[x<y]]></dc:title>");
    const std::string out = mergeNeutral(existing);
    EXPECT_NE(out.find("dc:note=\"a&#10;b&#9;c &amp; &lt;d&gt; &quot;q&quot;\""), std::string::npos) << out;
    EXPECT_NE(out.find("<dc:title>A&amp;x&lt;y</dc:title>"), std::string::npos) << out;
}

// verify compares everything outside the managed set and checks that each expected attribute has
// its exact value.
TEST(XmpMerge, verificationNamesWhatWasLost) {
    const Set managed = {"Exposure2012"};
    const std::string original = sidecarWith("crs:A=\"1\" crs:B=\"2\" crs:C=\"3\" crs:D=\"4\" crs:Exposure2012=\"0\"",
                                             "<crs:E>\"q\"\\</crs:E>");
    const std::string merged = sidecarWith("crs:Exposure2012=\"+1.00\" crs:Z=\"9\"", "");
    try {
        DevelopPreset::verify(original, merged, managed, {{"Exposure2012", "+1.00"}});
        FAIL();
    } catch (const MergeError& e) {
        EXPECT_EQ(e.kind(), MergeError::Kind::verification);
        // Entries read "A:" plus prefix:name=value for attributes and "C:" plus element text for
        // content. D=4 and the crs:E element are also missing but unnamed: only three entries are
        // listed here.
        EXPECT_EQ(e.detail(),
                  "conținutul necrs diferă; doar în original: [\"A:crs:A=1\", \"A:crs:B=2\", \"A:crs:C=3\"]; "
                  "doar în rezultat: [\"A:crs:Z=9\"]");
    }
    try {
        DevelopPreset::verify(sidecarWith("", "<crs:E>\"q\"\\</crs:E>"), sidecarWith("", ""), {}, {});
        FAIL();
    } catch (const MergeError& e) {
        // Quotes and backslashes inside an entry are escaped with a backslash.
        EXPECT_EQ(e.detail(), "conținutul necrs diferă; doar în original: [\"C:<crs:E>\\\"q\\\"\\\\</crs:E>\"]; "
                              "doar în rezultat: []");
    }
    // Returns the failure detail, or "passed" when verify throws nothing.
    auto fails = [&](const std::string& mergedText, const DevelopPreset::Pairs& attrs) -> std::string {
        try {
            DevelopPreset::verify(sidecarWith("crs:Exposure2012=\"0\"", ""), mergedText, managed, attrs);
        } catch (const MergeError& e) {
            return e.detail();
        }
        return "passed";
    };
    EXPECT_EQ(fails(sidecarWith("crs:Exposure2012=\"+1.00\"", ""), {{"Exposure2012", "+1.00"}}), "passed");
    // The value +1.01 is not the expected +1.00, and a managed attribute with the wrong value is
    // reported as missing.
    EXPECT_EQ(fails(sidecarWith("crs:Exposure2012=\"+1.01\"", ""), {{"Exposure2012", "+1.00"}}), "lipsește crs:Exposure2012");
    // Unparsable merged text fails with the short detail "XML".
    EXPECT_EQ(fails("<broken", {}), "XML");
    // White space between tags does not count as a difference.
    EXPECT_EQ(fails(sidecarWith("", "\n  "), {}), "passed");
}

// Mask identifiers are new on every export; nothing else may change.
std::string withoutMaskIds(const std::string& text) {
    // Blanks the values of the four identifier attributes, so two exports can be compared as text.
    static const std::regex ids("crs:(CorrectionSyncID|CorrectionID|MaskID|MaskSyncID)=\"[^\"]*\"");
    return std::regex_replace(text, ids, "crs:$1=\"\"");
}

// Merging into its own output must change nothing but mask identifiers. The cases cover a fresh
// sidecar with and without masks, another program's file, and a compact one with a group. The tone
// curve count shows the preset's element is not added a second time.
TEST(XmpMerge, mergingIntoItsOwnOutputAgainGivesTheSameText) {
    auto preset = presetFrom(presetText(
        "crs:Version=\"15.4\" crs:Clarity2012=\"+4\"",
        "\n <crs:ToneCurvePV2012><rdf:Seq><rdf:li>0, 10</rdf:li></rdf:Seq></crs:ToneCurvePV2012>\n"
        " <crs:Look><rdf:Description crs:Name=\"x\"/></crs:Look>\n " + groupOf({"Din preset"}) + "\n"));
    const auto spec = TeethMask::Spec::set({teeth()}, 40);
    struct Case {
        const char* label;
        std::string existing;
        const TeethMask::Spec* masks;
    };
    const Case cases[] = {
        {"our new sidecar with masks", preset.sidecar(0.5, 5200, 3, {}, {}, &spec, {}), &spec},
        {"our new sidecar", preset.sidecar(0.5, 5200, 3, {}, {}, nullptr, {}), nullptr},
        {"another program's sidecar", foreignSidecar(), &spec},
        {"a compact sidecar with a mask group", sidecarWith("crs:Shadows2012=\"+7\"", groupOf({"Manual"})), &spec},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string once = preset.merged(c.existing, 0.5, 5200, 3, {}, {}, c.masks, {});
        const std::string twice = preset.merged(once, 0.5, 5200, 3, {}, {}, c.masks, {});
        EXPECT_EQ(withoutMaskIds(twice), withoutMaskIds(once));
        EXPECT_EQ(count(once, "<crs:ToneCurvePV2012>"), 1u);
    }
}

TEST(XmpMerge, aPresetHoldingAnRdfBlockOfItsOwnIsCarriedAsContent) {
    // A setting element with an rdf:RDF inside used to be taken for the sidecar's own structure, and
    // the preset's children were written into it again and again.
    const std::string nested =
        "<crs:Look><rdf:RDF><rdf:Description crs:Name=\"inner\"><crs:Group>g</crs:Group></rdf:Description>"
        "</rdf:RDF></crs:Look>";
    auto preset = presetFrom(presetText("crs:Version=\"15.4\"", nested));
    const std::string out = preset.merged(sidecarWith("", ""), 0, 5000, std::nullopt, {}, {}, nullptr, {});
    // The nested block comes out verbatim, and our attributes are not written into its inner
    // description.
    EXPECT_NE(out.find(nested), std::string::npos) << out;
    EXPECT_EQ(count(out, "<crs:Look>"), 1u);
    EXPECT_EQ(count(out, "crs:Temperature="), 1u);
    // Merging into that output again gives the same text, so nothing accumulates.
    EXPECT_EQ(preset.merged(out, 0, 5000, std::nullopt, {}, {}, nullptr, {}), out);
    EXPECT_EQ(count(preset.sidecar(0, 5000, std::nullopt, {}, {}, nullptr, {}), "crs:Temperature="), 1u);

    // The same kind of block already in a sidecar, under an element we do not manage, stays content.
    const std::string foreign = "<dc:x xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><rdf:RDF><rdf:Description/>"
                                "</rdf:RDF></dc:x>";
    // An rdf:RDF under an unmanaged foreign element is kept as it stands, and our attributes are
    // written once, in the real description.
    const std::string kept = mergeNeutral(sidecarWith("", foreign));
    EXPECT_NE(kept.find(foreign), std::string::npos) << kept;
    EXPECT_EQ(count(kept, "crs:Temperature="), 1u);
}

// The preset's as-shot values are dropped when it is read, so neither a fresh sidecar nor a merge
// writes them. The sidecar's own as-shot values survive a merge.
TEST(XmpMerge, thePresetsAsShotWhiteBalanceNeverReachesAPhoto) {
    auto preset = presetFrom(presetText("crs:AsShotTemperature=\"6150\" crs:AsShotTint=\"-2\" crs:Clarity2012=\"+4\""));
    EXPECT_EQ(preset.attributes(), (DevelopPreset::Pairs{{"Clarity2012", "+4"}}));
    const std::string fresh = preset.sidecar(0, 5000, std::nullopt, {}, {}, nullptr, {});
    EXPECT_EQ(fresh.find("AsShot"), std::string::npos) << fresh;
    // The photo's own as-shot values in its sidecar stay.
    const std::string merged = preset.merged(sidecarWith("crs:AsShotTemperature=\"4800\" crs:AsShotTint=\"+7\"", ""), 0,
                                             5000, std::nullopt, {}, {}, nullptr, {});
    EXPECT_NE(merged.find("crs:AsShotTemperature=\"4800\" crs:AsShotTint=\"+7\""), std::string::npos) << merged;
    EXPECT_EQ(merged.find("6150"), std::string::npos);
}

}  // namespace
}  // namespace orvane
