/*
 * Merges develop settings into an existing XMP sidecar text and leaves everything else in it as it
 * stood. DevelopPreset::merged parses the existing text, takes the first rdf:Description as the
 * settings node, and collects the crs names it manages. It may also rebuild the single mask group,
 * then re-serialises the whole document through emit, which drops managed crs content from
 * descriptions and writes the new values into the settings node. verify parses both texts,
 * compares fingerprints of all unmanaged content and checks each written attribute. Any difference
 * throws MergeError, so no text is returned.
 */
#include "core/xmp/xmp_merge.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/base/ui_text.h"
#include "core/masks/teeth_mask.h"

namespace orvane {

namespace {

using Set = std::set<std::string, std::less<>>;
using Declarations = std::vector<std::pair<std::string, std::string>>;

// Only ASCII white space counts, so the bytes of multi-byte UTF-8 characters are never taken for
// space.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// A text node counts as blank only when every character is white space; an empty text node is
// blank too.
bool isBlankText(const pugi::xml_node& n) {
    if (n.type() != pugi::node_pcdata) return false;
    for (const char* p = n.value(); *p; ++p)
        if (!isSpace(*p)) return false;
    return true;
}

// XML text with white space between tags removed and trimmed, so that layout does not count.
std::string normalized(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // Only a run of at least one white-space character between '>' and '<' is removed. For
        // example, "<a>\n  <b/>" becomes "<a><b/>", while the spaces in "> x <" are kept.
        if (text[i] == '>') {
            std::size_t j = i + 1;
            while (j < text.size() && isSpace(text[j])) ++j;
            if (j > i + 1 && j < text.size() && text[j] == '<') {
                out += "><";
                i = j + 1;
                continue;
            }
        }
        out += text[i++];
    }
    // Leading and trailing white space of the whole text is trimmed last.
    std::size_t b = 0, e = out.size();
    while (b < e && isSpace(out[b])) ++b;
    while (e > b && isSpace(out[e - 1])) --e;
    return out.substr(b, e - b);
}

// Reduces a document to tagged strings for all unmanaged content. "E:" marks whole non-Description
// children of rdf:RDF. "A:" marks Description attributes, except managed crs ones. "C:" marks
// Description children, except managed crs elements and blank text. Attribute names keep their
// prefix, so renaming a prefix counts as a difference.
std::vector<std::string> fingerprint(const pugi::xml_node& root, const Set& managed) {
    std::vector<std::string> out;
    for (auto rdf : root.children()) {
        if (!Xmp::isElement(rdf, "RDF", Xmp::rdfNS)) continue;
        for (auto child : rdf.children()) {
            if (child.type() != pugi::node_element) continue;
            if (!Xmp::isElement(child, "Description", Xmp::rdfNS)) {
                out.push_back("E:" + normalized(Xmp::xmlText(child)));
                continue;
            }
            for (auto a : Xmp::attributes(child)) {
                // Skipped only when both the namespace is crs and the local name is managed; a
                // same-named attribute in another namespace still counts.
                if (Xmp::namespaceOf(a, child) == Xmp::crsNS && managed.count(Xmp::localNameOf(a.name()))) continue;
                out.push_back(std::string("A:") + a.name() + "=" + a.value());
            }
            for (auto c : child.children()) {
                if (c.type() == pugi::node_element && Xmp::namespaceOf(c) == Xmp::crsNS &&
                    managed.count(Xmp::localNameOf(c.name())))
                    continue;
                if (isBlankText(c)) continue;
                out.push_back("C:" + normalized(Xmp::xmlText(c)));
            }
        }
    }
    // Sorting makes the comparison ignore order and lets verify use binary_search.
    std::sort(out.begin(), out.end());
    return out;
}

// A list written the way a debugger shows an array of texts: ["a", "b \"c\""].
std::string listNotation(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += '"';
        for (unsigned char c : items[i]) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\'': out += "\\'"; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\0': out += "\\0"; break;
                default:
                    if (c < 0x20 || c == 0x7f) {
                        char buf[16];
                        std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
                        out += buf;
                    } else {
                        out += static_cast<char>(c);
                    }
            }
        }
        out += '"';
    }
    return out + "]";
}

// The text of an item with the declarations it needs inserted into its start tag.
std::string textWith(const pugi::xml_node& e, const Declarations& extra) {
    std::string text = Xmp::xmlText(e);
    std::string decls;
    for (auto& [prefix, uri] : extra) Xmp::appendDeclaration(decls, prefix, uri);
    // Assumes the text starts with '<' followed by the element's qualified name. For "rdf:li" the
    // declarations go in at offset 1 + 6 = 7, ahead of any existing attribute.
    text.insert(1 + std::strlen(e.name()), decls);
    return text;
}

// Reads crs:CorrectionName from an item's first rdf:Description, or returns an empty text when
// either is missing. An unnamed item therefore matches an empty entry in the list of names.
std::string maskName(const pugi::xml_node& item) {
    auto d = Xmp::firstChild(item, "Description", Xmp::rdfNS);
    if (!d) return {};
    auto a = Xmp::attribute(d, "CorrectionName", Xmp::crsNS);
    return a ? a.value() : "";
}

// True when the only mask group below `node` is `readable` (or there is none), and its content is
// rdf:Seq lists only.
bool onlyReadableMaskGroup(const pugi::xml_node& node, const pugi::xml_node& readable) {
    for (auto c : node.children()) {
        if (c.type() != pugi::node_element) continue;
        if (Xmp::isElement(c, "MaskGroupBasedCorrections", Xmp::crsNS)) {
            // Any mask group other than `readable` fails, at any depth, because the search
            // recurses into every element below.
            if (c != readable) return false;
            for (auto inner : c.children()) {
                if (inner.type() == pugi::node_element && !Xmp::isElement(inner, "Seq", Xmp::rdfNS)) return false;
                // Non-blank text directly inside the group also fails, since only items in rdf:Seq
                // would be carried over.
                if (inner.type() == pugi::node_pcdata && std::string_view(inner.value()).find_first_not_of(" \t\r\n") != std::string_view::npos)
                    return false;
            }
            continue;
        }
        if (!onlyReadableMaskGroup(c, readable)) return false;
    }
    return true;
}

// Items of a mask group whose correction name is not in `names`.
std::vector<pugi::xml_node> keptItems(const pugi::xml_node& group, const std::vector<std::string>& names) {
    std::vector<pugi::xml_node> out;
    for (auto seq : group.children()) {
        if (!Xmp::isElement(seq, "Seq", Xmp::rdfNS)) continue;
        for (auto li : seq.children()) {
            if (!Xmp::isElement(li, "li", Xmp::rdfNS)) continue;
            // Only rdf:li children of rdf:Seq children are considered; anything else in the group
            // is ignored.
            if (std::find(names.begin(), names.end(), maskName(li)) == names.end()) out.push_back(li);
        }
    }
    return out;
}

}  // namespace

// Each kept item is returned as standalone text. boundThere decides which prefixes are already
// bound where the text will go, and neededDeclarations supplies declarations for the rest.
std::vector<std::string> maskItemTexts(const pugi::xml_node& group, const std::vector<std::string>& skippingNames,
                                       const std::function<std::optional<std::string>(const std::string&)>& boundThere) {
    std::vector<std::string> out;
    for (const auto& li : keptItems(group, skippingNames)) out.push_back(textWith(li, Xmp::neededDeclarations(li, boundThere)));
    return out;
}

namespace {
std::string mergeText(MergeError::Kind kind, const std::string& detail) {
    using Kind = MergeError::Kind;
    // detail is used only by the unreadable and verification messages. The final return is reached
    // only for a value outside the enum.
    switch (kind) {
        case Kind::unreadable:
            return fillText(ORVANE_TEXT("XMP-ul existent nu se poate îmbina (%1); nu s-a scris nimic."), {detail});
        case Kind::verification:
            return fillText(ORVANE_TEXT("Verificarea îmbinării a eșuat (%1); nu s-a scris nimic."), {detail});
        case Kind::foreignNamespace:
            return ORVANE_TEXT("XMP-ul existent folosește prefixul crs pentru alt spațiu de nume; nu s-a scris nimic.");
    }
    return {};
}
}  // namespace

// The base message is built from detail before detail_ takes it over, because the base class is
// initialised before the members.
MergeError::MergeError(Kind kind, std::string detail)
    : std::runtime_error(mergeText(kind, detail)), kind_(kind), detail_(std::move(detail)) {}

namespace {

// Writes one element and its subtree; its role decides what changes. In the settings and
// otherDescription roles, managed crs attributes and elements are dropped; settings also gains
// ourAttributes and ourChildren. Other roles copy as found. Roles pass downward: the document's
// rdf:RDF child becomes container, and a container's Descriptions become settings (only
// em.settings) or otherDescription. Everything else below is plain.
void emit(const DevelopPreset::Emitter& em, const pugi::xml_node& e, DevelopPreset::Emitter::Role role,
          const Declarations& extra, std::string& out) {
    using Role = DevelopPreset::Emitter::Role;
    const bool filtered = role == Role::settings || role == Role::otherDescription;
    auto isManaged = [&](std::string_view ns, std::string_view qname) {
        return ns == em.crs && em.managed.count(Xmp::localNameOf(qname)) > 0;
    };

    out += '<';
    out += e.name();
    // The element's own declarations come first, then the extra ones. crs is declared on the
    // settings node only when the sidecar had no crs binding there.
    for (auto& [prefix, uri] : Xmp::declarations(e)) Xmp::appendDeclaration(out, prefix, uri);
    for (auto& [prefix, uri] : extra) Xmp::appendDeclaration(out, prefix, uri);
    if (role == Role::settings && em.declareCRS) Xmp::appendDeclaration(out, "crs", em.crs);
    for (auto a : Xmp::attributes(e)) {
        if (filtered && isManaged(Xmp::namespaceOf(a, e), a.name())) continue;
        out += ' ';
        out += a.name();
        out += "=\"";
        out += Xmp::escapeAttribute(a.value());
        out += '"';
    }
    if (role == Role::settings)
        for (auto& [key, value] : em.ourAttributes) out += " crs:" + key + "=\"" + Xmp::escapeAttribute(value) + "\"";

    std::vector<pugi::xml_node> content;
    for (auto c : e.children()) {
        if (filtered && c.type() == pugi::node_element && isManaged(Xmp::namespaceOf(c), c.name())) {
            // The line a replaced element stood on goes with it; otherwise every merge would leave one more
            // blank line behind.
            if (!content.empty() && isBlankText(content.back())) content.pop_back();
            continue;
        }
        content.push_back(c);
    }
    const bool addsChildren = role == Role::settings && !em.ourChildren.empty();
    // An element left with no content and nothing to add is written self-closed.
    if (content.empty() && !addsChildren) {
        out += "/>";
        return;
    }
    // Our elements go before the white space that closes the description, where the last one was taken
    // from, so that merging into this output again writes the same text.
    std::size_t beforeEnd = content.size();
    // Example: with three content nodes ending in blank text, beforeEnd is 2 and our elements go
    // before that closing white space. Without trailing blank text they go after the last node.
    if (addsChildren && !content.empty() && isBlankText(content.back())) --beforeEnd;
    out += '>';
    // The loop runs one step past the end, so that our elements can also be placed after the last
    // content node.
    for (std::size_t i = 0; i <= content.size(); ++i) {
        if (i == beforeEnd && addsChildren) {
            for (std::size_t k = 0; k < em.ourChildren.size(); ++k) {
                out += '\n';
                emit(em, em.ourChildren[k], Role::plain,
                     k < em.childDeclarations.size() ? em.childDeclarations[k] : Declarations{}, out);
            }
        }
        if (i == content.size()) break;
        const pugi::xml_node& c = content[i];
        switch (c.type()) {
            case pugi::node_element: {
                Role childRole = Role::plain;
                if (role == Role::document && Xmp::isElement(c, "RDF", em.rdf))
                    childRole = Role::container;
                else if (role == Role::container && Xmp::isElement(c, "Description", em.rdf))
                    childRole = c == em.settings ? Role::settings : Role::otherDescription;
                emit(em, c, childRole, {}, out);
                break;
            }
            // Any other node type is not written.
            case pugi::node_pi:
                out += "<?";
                out += c.name();
                out += ' ';
                out += c.value();
                out += "?>";
                break;
            case pugi::node_comment:
                out += "<!--";
                out += c.value();
                out += "-->";
                break;
            case pugi::node_pcdata:
            // Text and CDATA are both written as escaped text, so a CDATA section comes out as
            // plain text.
            case pugi::node_cdata:
                out += Xmp::escapeText(c.value());
                break;
            default:
                break;
        }
    }
    out += "</";
    out += e.name();
    out += '>';
}

}  // namespace

// Entry point for the serialiser, with no extra declarations on the top element.
void DevelopPreset::Emitter::element(const pugi::xml_node& e, Role role, std::string& out) const {
    emit(*this, e, role, {}, out);
}

std::string DevelopPreset::merged(std::string_view existing, double exposure, double temperature,
                                  std::optional<double> tint, const Overrides& overrides, const Pairs& extra,
                                  const TeethMask::Spec* masks, const Set& skipping) const {
    // A mask request that changes nothing is the same as none: its kept masks must not be
    // written a second time beside the group they already stand in.
    if (masks && masks->isEmpty()) masks = nullptr;

    // The managed set holds every attribute key about to be written, every element name the preset
    // brings, and the mask group name when masks are rebuilt. This set is both what emit strips
    // from the sidecar and what fingerprint ignores.
    const Pairs attrs = resolvedAttributes(exposure, temperature, tint, overrides, extra, skipping);
    Set managed;
    for (const auto& [key, value] : attrs) managed.insert(key);
    for (const auto& c : children_) managed.insert(std::string(Xmp::localNameOf(c.name())));
    if (masks) managed.insert("MaskGroupBasedCorrections");

    auto doc = Xmp::parse(existing);
    if (!doc) throw MergeError(MergeError::Kind::unreadable, ORVANE_TEXT("XML invalid"));
    pugi::xml_node root = doc->document_element();
    // The root must be xmpmeta, its first rdf:RDF must use the literal prefix "rdf", and that must
    // hold an rdf:Description; the first Description receives the settings.
    if (!root || Xmp::localNameOf(root.name()) != "xmpmeta")
        throw MergeError(MergeError::Kind::unreadable, ORVANE_TEXT("lipsește x:xmpmeta"));
    pugi::xml_node rdf = Xmp::firstChild(root, "RDF", Xmp::rdfNS);
    if (!rdf || std::string_view(rdf.name()) != "rdf:RDF")
        throw MergeError(MergeError::Kind::unreadable, ORVANE_TEXT("lipsește rdf:RDF"));
    pugi::xml_node settings = Xmp::firstChild(rdf, "Description", Xmp::rdfNS);
    if (!settings) throw MergeError(MergeError::Kind::unreadable, ORVANE_TEXT("lipsește rdf:Description"));
    const auto crsBinding = binding("crs", settings);
    // A crs prefix bound to another URI cannot carry our crs: attributes, so the file is refused.
    // An unbound prefix is declared by emit instead.
    if (crsBinding && *crsBinding != Xmp::crsNS) throw MergeError(MergeError::Kind::foreignNamespace);

    std::vector<pugi::xml_node> ours = children_;
    Xmp::Document group;  // keeps the rebuilt mask group alive while it is written
    if (masks) {
        // The rebuilt group replaces every mask group of the sidecar, so masks it could not carry over
        // (a group elsewhere, or items outside an rdf:Seq) would be lost: such a file is left alone.
        const pugi::xml_node readable = Xmp::firstChild(settings, "MaskGroupBasedCorrections", Xmp::crsNS);
        if (!onlyReadableMaskGroup(rdf, readable))
            throw MergeError(MergeError::Kind::unreadable, ORVANE_TEXT("corecții locale"));
        const std::vector<std::string> names = masks->managedNames();
        // One group per photo: a group the preset brings is folded into the rebuilt one, its items
        // first, less the corrections this mask request manages.
        auto presetGroup = std::find_if(ours.begin(), ours.end(), [](const pugi::xml_node& c) {
            return Xmp::isElement(c, "MaskGroupBasedCorrections", Xmp::crsNS);
        });
        std::vector<std::string> presetItems;
        if (presetGroup != ours.end())
            presetItems = maskItemTexts(*presetGroup, names, [](const std::string& prefix) -> std::optional<std::string> {
                if (prefix == "crs") return std::string(Xmp::crsNS);
                if (prefix == "rdf") return std::string(Xmp::rdfNS);
                return std::nullopt;
            });
        std::vector<std::string> items;
        // Items already in the sidecar's group are kept unless this request manages them or they
        // match a preset item's text.
        if (auto g = Xmp::firstChild(settings, "MaskGroupBasedCorrections", Xmp::crsNS)) {
            for (const auto& li : keptItems(g, names)) {
                std::string text = Xmp::xmlText(li);
                // A copy of a preset item that an earlier export wrote is that item, not a second one.
                if (std::find(presetItems.begin(), presetItems.end(), text) == presetItems.end())
                    items.push_back(std::move(text));
            }
        }
        for (auto& item : masks->xmlItems()) items.push_back(std::move(item));
        // The final order is preset items, then kept sidecar items, then new mask items. Example:
        // preset P1, sidecar S1 plus an old copy of P1, and request M1 give P1, S1, M1.
        items.insert(items.begin(), presetItems.begin(), presetItems.end());
        if (presetGroup != ours.end()) ours.erase(presetGroup);
        // With no items left, no group is written at all. The sidecar's old group is still
        // dropped, because its name is managed.
        if (!items.empty()) {
            std::string text = "<crs:MaskGroupBasedCorrections xmlns:crs=\"" + std::string(Xmp::crsNS) +
                               "\" xmlns:rdf=\"" + std::string(Xmp::rdfNS) + "\"><rdf:Seq>";
            for (const auto& item : items) text += item;
            text += "</rdf:Seq></crs:MaskGroupBasedCorrections>";
            // The rebuilt element lives in its own document held by `group`, so its node in ours
            // stays valid until emit is done.
            group = Xmp::parseElement(text);
            if (!group) throw MergeError(MergeError::Kind::unreadable, ORVANE_TEXT("corecții locale"));
            ours.push_back(group->document_element());
        }
    }

    Emitter em;
    em.settings = settings;
    em.managed = managed;
    em.crs = std::string(Xmp::crsNS);
    em.rdf = std::string(Xmp::rdfNS);
    em.ourAttributes = attrs;
    em.ourChildren = ours;
    em.declareCRS = !crsBinding;
    for (const auto& c : ours) {
        // For each of our elements, only the prefixes not already in scope at the settings node
        // are declared. crs counts as in scope when emit is about to declare it there.
        em.childDeclarations.push_back(Xmp::neededDeclarations(c, [&](const std::string& prefix) -> std::optional<std::string> {
            if (prefix == "crs" && em.declareCRS) return em.crs;
            return Xmp::binding(prefix, settings);
        }));
    }

    std::string out;
    // Only top-level comments, processing instructions and the root element are written, each
    // comment and instruction followed by a newline. The output always ends with a newline.
    for (auto n : doc->children()) {
        switch (n.type()) {
            case pugi::node_comment:
                out += "<!--";
                out += n.value();
                out += "-->\n";
                break;
            case pugi::node_pi:
                out += "<?";
                out += n.name();
                out += ' ';
                out += n.value();
                out += "?>\n";
                break;
            case pugi::node_element:
                em.element(n, Emitter::Role::document, out);
                break;
            default:
                break;
        }
    }
    out += '\n';

    // Verification runs before returning, so a failed check throws and the caller never receives
    // the text.
    verify(existing, out, managed, attrs);
    return out;
}

// Throws unless the merged text keeps all unmanaged content of the original. Every pair in attrs
// must also appear with its exact value as a crs attribute of the first Description in the first
// rdf:RDF.
void DevelopPreset::verify(std::string_view original, std::string_view mergedText, const Set& managed,
                           const Pairs& attrs) {
    auto before = Xmp::parse(original);
    auto after = Xmp::parse(mergedText);
    if (!before || !after) throw MergeError(MergeError::Kind::verification, "XML");
    const auto a = fingerprint(before->document_element(), managed);
    const auto b = fingerprint(after->document_element(), managed);
    if (a == b) {
        pugi::xml_node target;
        if (auto rdf = Xmp::firstChild(after->document_element(), "RDF", Xmp::rdfNS))
            target = Xmp::firstChild(rdf, "Description", Xmp::rdfNS);
        for (const auto& [key, value] : attrs) {
            // Without that Description every key counts as missing.
            auto attr = target ? Xmp::attribute(target, key, Xmp::crsNS) : pugi::xml_attribute();
            if (!attr || value != attr.value())
                throw MergeError(MergeError::Kind::verification, fillText(ORVANE_TEXT("lipsește crs:%1"), {key}));
        }
        return;
    }
    std::vector<std::string> onlyBefore, onlyAfter;
    // At most three differing entries from each side go into the message, shown with listNotation.
    for (const auto& s : a)
        if (!std::binary_search(b.begin(), b.end(), s) && onlyBefore.size() < 3) onlyBefore.push_back(s);
    for (const auto& s : b)
        if (!std::binary_search(a.begin(), a.end(), s) && onlyAfter.size() < 3) onlyAfter.push_back(s);
    throw MergeError(MergeError::Kind::verification,
                     fillText(ORVANE_TEXT("conținutul necrs diferă; doar în original: %1; doar în rezultat: %2"),
                              {listNotation(onlyBefore), listNotation(onlyAfter)}));
}

}  // namespace orvane
