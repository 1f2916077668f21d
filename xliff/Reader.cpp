#include "xliff/Reader.h"

#include "catalog/SeenKeys.h"
#include "save/SystemCalls.h"
#include "text/Utf8.h"

#include <expat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace xliff {

namespace {

constexpr std::string_view Ns12 = "urn:oasis:names:tc:xliff:document:1.2";
constexpr std::string_view Ns20 = "urn:oasis:names:tc:xliff:document:2.0";
constexpr char Separator = '\x01';

// What an element is to us.
enum class Kind {
    Root,
    File,
    Header,  // 1.2: read only for its notes
    Body,    // 1.2 body and group, 2.0 group: they hold units
    Unit,    // 1.2 trans-unit, 2.0 unit
    Segment, // 2.0 segment
    Ignorable,
    Notes,
    Note,
    Source,
    Target,
    SegSource, // 1.2: the source as segmented, read for its segments' texts
    SegMark,   // 1.2: <mrk mtype="seg"> in seg-source or target, one segment
    Inline,    // inside a text: its text is the text's (mrk, g, pc)
    Marker,    // inside a text, empty: nothing of it is text (sm, em)
    Skip,      // nothing of it is read
};

// The state of a target, as far as the table is concerned.
enum class Standing { Unknown, Untranslated, Review, Translated };

Standing StandingOf12(std::string_view state) {
    if (state == "new" || state == "needs-translation")
        return Standing::Untranslated;
    if (state == "translated" || state == "signed-off" || state == "final")
        return Standing::Translated;
    if (state.starts_with("needs-"))
        return Standing::Review;
    return Standing::Unknown;
}

Standing StandingOf20(std::string_view state) {
    if (state.empty() || state == "initial")
        return Standing::Untranslated;
    return Standing::Translated; // translated, reviewed, final
}

struct Name {
    std::string_view ns, local;
};

Name Split(const XML_Char* name) {
    const std::string_view whole(name);
    const std::size_t sep = whole.find(Separator);
    if (sep == std::string_view::npos)
        return {{}, whole};
    return {whole.substr(0, sep), whole.substr(sep + 1)};
}

// An attribute's value, or nullptr.
const XML_Char* Attribute(const XML_Char** attributes, std::string_view ns,
                          std::string_view local) {
    for (; *attributes != nullptr; attributes += 2) {
        const Name n = Split(attributes[0]);
        if (n.ns == ns && n.local == local)
            return attributes[1];
    }
    return nullptr;
}

// The bytes of `hex`, two digits a byte, when they are UTF-8 text.
bool FromHex(std::string_view hex, std::string& bytes) {
    if (hex.size() % 2 != 0)
        return false;
    const auto digit = [](char d) {
        return d >= '0' && d <= '9' ? d - '0' : d >= 'A' && d <= 'F' ? d - 'A' + 10 : -1;
    };
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes.push_back(static_cast<char>(hi << 4 | lo));
    }
    char32_t c = 0;
    for (std::size_t at = 0, length; at < bytes.size(); at += length)
        if ((length = text::DecodeUtf8(std::string_view(bytes).substr(at), c)) == 0)
            return false;
    return true;
}

} // namespace

struct ReaderState {
    ReaderState(Reader& r, XML_Parser p, const std::function<bool(Message&)>& f)
        : reader(r), parser(p), fn(f) {}

    Reader& reader;
    XML_Parser parser;
    const std::function<bool(Message&)>& fn;
    std::vector<Kind> stack;
    std::string_view ns; // the namespace of the root: Ns12 or Ns20

    // The unit being read.
    Message message;
    bool inUnit = false;
    std::string source, target;
    bool hasTarget = false;
    bool approved = false;
    Standing standing = Standing::Unknown;
    bool obsolete = false, notInTable = false;
    // Of the 2.0 segment being read.
    std::string segmentSource, segmentTarget;
    bool segmentHasTarget = false;
    long segmentOrder = 0; // its `order`: where its target stands; 0 for none
    // The 2.0 unit's target parts, with the place each takes: its `order`,
    // else its own place in the unit (from 1). The first `partsUsed` are the
    // unit's; the strings are kept from unit to unit, so that a file of a
    // million units allocates no string per part.
    std::vector<std::pair<long, std::string>> targetParts;
    std::size_t partsUsed = 0;
    Standing segmentStanding = Standing::Unknown;
    bool sawSegment = false;
    bool firstSegment = true;
    // The 1.2 unit's segments: where each <mrk mtype="seg"> of its
    // seg-source and of its target stands in that text, by its mid.
    struct Seg {
        std::string mid;
        std::size_t begin = 0, end = 0;
    };
    std::string segSource;
    std::vector<Seg> sourceSegs, targetSegs;
    Seg* openSeg = nullptr;

    std::string note;
    bool fileNote = false;
    std::string* text = nullptr; // where character data goes
    catalog::SeenKeys ids{1024};
    long long lastEvent = 0;
    bool stopped = false;

    bool V12() const { return reader.version_ == Version::V1_2; }

    void Fail(const std::string& what) {
        if (stopped)
            return;
        reader.error_ = what;
        reader.errorLine_ = static_cast<long>(XML_GetCurrentLineNumber(parser));
        stopped = true;
        XML_StopParser(parser, XML_FALSE);
    }

    void Event() { lastEvent = XML_GetCurrentByteIndex(parser); }

    bool Append(std::string_view bytes) {
        if (text->size() + bytes.size() > reader.limits_.text) {
            Fail("a text longer than " + std::to_string(reader.limits_.text >> 20) +
                 " MiB, more than a table's value holds here");
            return false;
        }
        text->append(bytes);
        return true;
    }

    Kind Parent() const { return stack.empty() ? Kind::Skip : stack.back(); }

    void StartRoot(const Name& n, const XML_Char** attributes) {
        const XML_Char* version = Attribute(attributes, {}, "version");
        const std::string_view v = version == nullptr ? std::string_view() : version;
        if (n.local == "xliff" && n.ns == Ns12 && v == "1.2") {
            reader.version_ = Version::V1_2;
        } else if (n.local == "xliff" && n.ns == Ns20 && v.starts_with("2.") && v.size() == 3 &&
                   v[2] >= '0' && v[2] <= '9') {
            // 2.1 and 2.2 keep 2.0's core and its namespace; what they add
            // lives in modules, which are skipped like any other extension.
            reader.version_ = Version::V2_0;
        } else {
            Fail("not XLIFF 1.2 or 2.0: <" + std::string(n.local) + "> in the namespace \"" +
                 std::string(n.ns) + "\", version \"" + std::string(v) + "\"");
            return;
        }
        // Expat's names live only as long as the call that hands them over:
        // the namespace kept is our own constant's.
        ns = V12() ? Ns12 : Ns20;
        stack.push_back(Kind::Root);
    }

    void StartUnit(const XML_Char** attributes) {
        const XML_Char* id = Attribute(attributes, {}, "id");
        if (id == nullptr || *id == '\0') {
            Fail("a unit without an id");
            return;
        }
        // Ids are unique within a <file>, as both versions have it; a key
        // held twice across files is the importer's to refuse, by key.
        if (ids.Add(id, static_cast<long>(XML_GetCurrentLineNumber(parser))) != 0) {
            Fail(std::string("the id \"") + id + "\" stands twice in one <file>");
            return;
        }
        const XML_Char* name = Attribute(attributes, {}, V12() ? "resname" : "name");
        message = Message();
        message.key = name != nullptr ? name : id;
        if (const XML_Char* hex = V12() ? nullptr : Attribute(attributes, ResmergeNs, "key")) {
            std::string key;
            if (!FromHex(hex, key)) {
                Fail("a key in hex that is not the hex of UTF-8 text");
                return;
            }
            message.key = std::move(key);
        }
        message.line = static_cast<long>(XML_GetCurrentLineNumber(parser));
        const XML_Char* approvedAttr = Attribute(attributes, {}, "approved");
        approved = approvedAttr != nullptr && std::string_view(approvedAttr) == "yes";
        source.clear();
        target.clear();
        segSource.clear();
        sourceSegs.clear();
        targetSegs.clear();
        openSeg = nullptr;
        partsUsed = 0;
        hasTarget = sawSegment = obsolete = notInTable = false;
        firstSegment = true;
        standing = Standing::Unknown;
        inUnit = true;
    }

    void EndUnit() {
        inUnit = false;
        if (!V12() && !sawSegment) {
            Fail("a unit without a segment");
            return;
        }
        if (!V12()) {
            // The target in the order its parts name: "Bleu. Rouge." for
            // segments of "Rouge. Bleu." given order 2 and 1.
            const auto used = targetParts.begin() + static_cast<long>(partsUsed);
            std::stable_sort(targetParts.begin(), used,
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto part = targetParts.begin(); part != used; ++part)
                target += part->second;
        }
        bool filled = false;
        if (V12() && !FillSegments(filled))
            return;
        message.source = std::move(source);
        if (obsolete) {
            message.state = State::Obsolete;
            message.translation = hasTarget ? std::move(target) : message.source;
        } else if (!hasTarget ||
                   (target.empty() && (standing == Standing::Untranslated ||
                                       (standing == Standing::Unknown && !approved)))) {
            message.state = State::Untranslated;
        } else {
            message.translation = std::move(target);
            // A target still to review, or still to translate, is a guess
            // (a fuzzy matcher's, a machine's): no translation yet.
            message.state = standing == Standing::Review || standing == Standing::Untranslated
                                ? State::Fuzzy
                                : State::Translated;
            if (approved)
                message.state = State::Translated;
            // Partly translated: the rest is the source's, still to do.
            if (filled)
                message.state = State::Fuzzy;
        }
        if (notInTable)
            message.comment = NotInTable;
        if (!fn(message))
            Fail({});
    }

    // A 1.2 target segmented as its seg-source is, in the order the target
    // gives: a segment left empty takes its source segment's text, as a 2.0
    // segment without a target does, and `filled` says so. A segment the
    // target leaves out is refused: 1.2 lets the target place its segments
    // itself, so where the missing one's text would go cannot be told.
    bool FillSegments(bool& filled) {
        if (sourceSegs.empty() || targetSegs.empty())
            return true;
        for (const Seg& s : sourceSegs) {
            if (std::none_of(targetSegs.begin(), targetSegs.end(),
                             [&](const Seg& t) { return t.mid == s.mid; })) {
                Fail("a target without the segment mid=\"" + s.mid +
                     "\" of its <seg-source>: where its translation goes cannot be told");
                return false;
            }
        }
        for (auto t = targetSegs.rbegin(); t != targetSegs.rend(); ++t) {
            if (t->begin != t->end)
                continue;
            const auto s = std::find_if(sourceSegs.begin(), sourceSegs.end(),
                                        [&](const Seg& seg) { return seg.mid == t->mid; });
            if (s == sourceSegs.end() || s->begin == s->end)
                continue;
            target.insert(t->begin, segSource, s->begin, s->end - s->begin);
            filled = true;
        }
        return true;
    }

    // The kind of an element of XLIFF's namespace under `parent`.
    Kind KindOf(Kind parent, std::string_view local, const XML_Char** attributes) {
        const bool v12 = V12();
        switch (parent) {
        case Kind::Root:
            return local == "file" ? Kind::File : Kind::Skip;
        case Kind::File:
            if (v12)
                return local == "header" ? Kind::Header : local == "body" ? Kind::Body : Kind::Skip;
            return local == "notes"   ? Kind::Notes
                   : local == "group" ? Kind::Body
                   : local == "unit"  ? Kind::Unit
                                      : Kind::Skip;
        case Kind::Header:
            return local == "note" ? Kind::Note : Kind::Skip;
        case Kind::Body:
            return local == "group"                         ? Kind::Body
                   : local == (v12 ? "trans-unit" : "unit") ? Kind::Unit
                                                            : Kind::Skip;
        case Kind::Unit:
            if (v12)
                return local == "source"       ? Kind::Source
                       : local == "target"     ? Kind::Target
                       : local == "note"       ? Kind::Note
                       : local == "seg-source" ? Kind::SegSource
                                               : Kind::Skip; // alt-trans, context-group
            return local == "notes"       ? Kind::Notes
                   : local == "segment"   ? Kind::Segment
                   : local == "ignorable" ? Kind::Ignorable
                                          : Kind::Skip; // originalData
        case Kind::Segment:
        case Kind::Ignorable:
            return local == "source" ? Kind::Source : local == "target" ? Kind::Target : Kind::Skip;
        case Kind::Notes:
            return local == "note" ? Kind::Note : Kind::Skip;
        case Kind::SegSource:
        case Kind::Target:
            if (v12 && local == "mrk" && openSeg == nullptr) {
                const XML_Char* type = Attribute(attributes, {}, "mtype");
                if (type != nullptr && std::string_view(type) == "seg")
                    return Kind::SegMark;
            }
            return InlineKind(local, attributes);
        case Kind::Source:
        case Kind::Inline:
        case Kind::SegMark:
            return InlineKind(local, attributes);
        default:
            return Kind::Skip;
        }
    }

    // An element inside a source or target: what a table's text can be.
    Kind InlineKind(std::string_view local, const XML_Char** attributes) {
        if (local == "mrk" || (V12() ? local == "g" : local == "pc"))
            return Kind::Inline;
        if (!V12() && (local == "sm" || local == "em"))
            return Kind::Marker;
        if (!V12() && local == "cp") {
            const XML_Char* hex = Attribute(attributes, {}, "hex");
            char32_t c = 0;
            std::size_t digits = 0;
            for (const char* p = hex == nullptr ? "" : hex; *p != '\0'; ++p, ++digits) {
                const char d = *p;
                const int v = d >= '0' && d <= '9'   ? d - '0'
                              : d >= 'A' && d <= 'F' ? d - 'A' + 10
                              : d >= 'a' && d <= 'f' ? d - 'a' + 10
                                                     : -1;
                if (v < 0 || digits >= 6) {
                    digits = 0;
                    break;
                }
                c = c << 4 | static_cast<char32_t>(v);
            }
            if (digits == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
                Fail("a <cp> whose hex is not a character");
                return Kind::Skip;
            }
            std::string bytes;
            text::AppendUtf8(bytes, c);
            Append(bytes);
            return Kind::Marker;
        }
        Fail("an inline <" + std::string(local) +
             "> in a text: a table's value holds text only, no codes");
        return Kind::Skip;
    }

    void Start(const XML_Char* name, const XML_Char** attributes) {
        Event();
        if (stack.size() >= reader.limits_.depth) {
            Fail("elements nested more than " + std::to_string(reader.limits_.depth) + " deep");
            return;
        }
        const Name n = Split(name);
        if (stack.empty()) {
            StartRoot(n, attributes);
            return;
        }
        const Kind parent = Parent();
        if (parent == Kind::Skip || parent == Kind::Marker || parent == Kind::Note || n.ns != ns) {
            if (parent == Kind::Source || parent == Kind::Target || parent == Kind::Inline ||
                parent == Kind::SegSource || parent == Kind::SegMark || parent == Kind::Note) {
                Fail("an element <" + std::string(n.local) + "> inside a text");
                return;
            }
            stack.push_back(Kind::Skip);
            return;
        }
        const Kind kind = KindOf(parent, n.local, attributes);
        if (stopped)
            return;
        stack.push_back(kind);
        switch (kind) {
        case Kind::File:
            ids = catalog::SeenKeys(1024);
            break;
        case Kind::Unit:
            StartUnit(attributes);
            break;
        case Kind::Segment:
        case Kind::Ignorable: {
            segmentSource.clear();
            segmentTarget.clear();
            segmentHasTarget = false;
            segmentOrder = 0;
            const XML_Char* state = Attribute(attributes, {}, "state");
            segmentStanding = StandingOf20(state == nullptr ? "" : state);
            if (kind == Kind::Segment)
                sawSegment = true;
            break;
        }
        case Kind::Source:
            text = V12() ? &source : &segmentSource;
            text->clear();
            break;
        case Kind::Target:
            if (V12()) {
                if (hasTarget) {
                    Fail("a unit with two <target>: which one is the translation cannot be "
                         "told");
                    return;
                }
                const XML_Char* state = Attribute(attributes, {}, "state");
                standing = StandingOf12(state == nullptr ? "" : state);
                hasTarget = true;
            } else {
                segmentHasTarget = true;
                if (const XML_Char* order = Attribute(attributes, {}, "order")) {
                    const std::string_view o = order;
                    long n = 0;
                    const auto [end, error] = std::from_chars(o.data(), o.data() + o.size(), n);
                    if (error != std::errc() || end != o.data() + o.size() || n < 1) {
                        Fail("an order \"" + std::string(o) + "\" that is no number from 1");
                        return;
                    }
                    segmentOrder = n;
                }
            }
            text = V12() ? &target : &segmentTarget;
            text->clear();
            break;
        case Kind::SegSource:
            text = &segSource;
            text->clear();
            break;
        case Kind::SegMark: {
            std::vector<Seg>& segs = text == &segSource ? sourceSegs : targetSegs;
            const XML_Char* mid = Attribute(attributes, {}, "mid");
            segs.push_back({mid == nullptr ? "" : mid, text->size(), text->size()});
            openSeg = &segs.back();
            break;
        }
        case Kind::Note:
            note.clear();
            fileNote = !inUnit;
            text = &note;
            break;
        default:
            break;
        }
    }

    void End() {
        Event();
        if (stack.empty())
            return;
        const Kind kind = stack.back();
        stack.pop_back();
        switch (kind) {
        case Kind::Unit:
            EndUnit();
            break;
        case Kind::Segment:
        case Kind::Ignorable:
            source += segmentSource;
            // A part without a target (an ignorable one, or a segment still
            // to translate) stands in the target as it is in the source.
            if (partsUsed == targetParts.size())
                targetParts.emplace_back();
            targetParts[partsUsed].first =
                segmentOrder != 0 ? segmentOrder : static_cast<long>(partsUsed) + 1;
            targetParts[partsUsed].second = segmentHasTarget ? segmentTarget : segmentSource;
            ++partsUsed;
            if (kind == Kind::Segment) {
                // The unit stands as its least advanced segment.
                const Standing s = segmentHasTarget ? segmentStanding : Standing::Untranslated;
                standing = firstSegment ? s : std::min(standing, s);
                firstSegment = false;
                hasTarget = hasTarget || segmentHasTarget;
            }
            break;
        case Kind::Source:
        case Kind::Target:
        case Kind::SegSource:
            text = nullptr;
            break;
        case Kind::SegMark:
            openSeg->end = text->size();
            openSeg = nullptr;
            break;
        case Kind::Note:
            text = nullptr;
            if (inUnit) {
                obsolete = obsolete || note == ObsoleteNote;
                notInTable = notInTable || note == NotInTable;
            } else if (fileNote && note.starts_with(EncodingNote)) {
                reader.tableEncoding_ = note.substr(EncodingNote.size());
            }
            break;
        default:
            break;
        }
    }

    void Characters(const XML_Char* s, int length) {
        Event();
        if (text == nullptr || stack.empty())
            return;
        const Kind kind = stack.back();
        if (kind == Kind::Source || kind == Kind::Target || kind == Kind::Inline ||
            kind == Kind::SegSource || kind == Kind::SegMark || kind == Kind::Note)
            Append(std::string_view(s, static_cast<std::size_t>(length)));
    }
};

namespace {

void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    static_cast<ReaderState*>(data)->Start(name, attributes);
}
void OnEnd(void* data, const XML_Char*) {
    static_cast<ReaderState*>(data)->End();
}
void OnCharacters(void* data, const XML_Char* s, int length) {
    static_cast<ReaderState*>(data)->Characters(s, length);
}
void OnOther(void* data, const XML_Char*, int) {
    static_cast<ReaderState*>(data)->Event();
}
// XLIFF has no DTD. One here could only declare entities: some that expand
// without end, some that name files of this machine to read in. None of it
// is looked at.
void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<ReaderState*>(data)->Fail(
        "a DTD (<!DOCTYPE>), which XLIFF has no use for: the file is not read");
}
void OnEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
              const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<ReaderState*>(data)->Fail("an entity declaration: the file is not read");
}

struct ParserDeleter {
    void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

} // namespace

bool Reader::Read(int fd, const std::function<bool(Message&)>& fn) {
    error_.clear();
    errorLine_ = 0;
    tableEncoding_.clear();
    const std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(
        XML_ParserCreateNS(nullptr, Separator));
    if (parser == nullptr) {
        error_ = SystemMessage(ENOMEM);
        return false;
    }
    ReaderState state{*this, parser.get(), fn};
    XML_Parser p = parser.get();
    XML_SetUserData(p, &state);
    XML_SetElementHandler(p, OnStart, OnEnd);
    XML_SetCharacterDataHandler(p, OnCharacters);
    XML_SetDefaultHandler(p, OnOther);
    XML_SetStartDoctypeDeclHandler(p, OnDoctype);
    XML_SetEntityDeclHandler(p, OnEntity);
    XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);

    constexpr std::size_t Piece = 64 * 1024;
    long long fed = 0;
    for (;;) {
        void* buffer = XML_GetBuffer(p, Piece);
        if (buffer == nullptr) {
            error_ = SystemMessage(ENOMEM);
            return false;
        }
        const ssize_t got = ReadSome(fd, buffer, Piece);
        if (got < 0) {
            error_ = SystemMessage(errno);
            return false;
        }
        fed += got;
        if (XML_ParseBuffer(p, static_cast<int>(got), got == 0) != XML_STATUS_OK) {
            if (!state.stopped) {
                error_ = XML_ErrorString(XML_GetErrorCode(p));
                errorLine_ = static_cast<long>(XML_GetCurrentLineNumber(p));
            }
            return false;
        }
        // Expat keeps an unfinished tag, comment or declaration whole until
        // it ends: one that never ends would take the whole file into memory.
        if (fed - state.lastEvent > static_cast<long long>(limits_.markup + Piece)) {
            error_ = "markup longer than " + std::to_string(limits_.markup >> 20) +
                     " MiB without an end";
            errorLine_ = static_cast<long>(XML_GetCurrentLineNumber(p));
            return false;
        }
        if (got == 0)
            break;
    }
    return true;
}

} // namespace xliff
