#!/usr/bin/env python3
"""How good `resmerge suggest` is as a translation memory, beside gettext's
msgmerge with its fuzzy matching, on real translations.

For a language L, the installed catalogs of some programs (the memory) are
asked to translate the messages of a related program (the work), whose own
translations by its team are the truth:

  memory   the translated, non-fuzzy entries of the memory domains' L
           catalogs (no plural forms, no header, nothing with '#', which a
           table value cannot hold), one compendium in UTF-8
  work     the work domain's entries of the same kind whose msgid the
           memory does not hold as it is (those are exact matches, which
           both tools find; counted apart as "exact available"), at most
           --limit of them, drawn with a fixed seed

resmerge gets the work's msgids as a source table and an untranslated copy
of it, is run once with --min-score 0 --best 1, and every threshold is read
off that one run. msgmerge merges an empty PO file with a template of the
work's msgids and the compendium; its suggestions are the entries it
translated or marked fuzzy.

A suggestion is "close" when difflib's ratio to the truth is 0.8 or more,
else "wrong". A work item is "reachable" when the memory holds some
translation that close to its truth: no tool that picks from the memory can
do better, so recall = close / reachable, precision = close / given.

    python3 bench/tm_eval.py --resmerge build/cli/resmerge \\
        --languages fr,de,es,ru,ja --out tm-eval-work

--pairs "bfd+binutils+gas:ld,dpkg:dpkg-dev" chooses the domains (memory
domains joined by '+', then ':' and the work domain); a language lacking one
of a pair's catalogs skips that pair. Catalogs come from --locale-dir
(default /usr/share/locale). Needs Python 3 and gettext's msgunfmt, msgconv
and msgmerge. The report goes to standard output and to OUT/report.txt; the
wrong suggestions at the recommended threshold to OUT/wrong.tsv. Reachability
is the slow part (minutes per pair): it is cached in OUT, so a second run
with the same catalogs and samples is quick. A measuring tool run by hand:
it asserts nothing.
"""
import argparse
import concurrent.futures
import difflib
import hashlib
import json
import os
import random
import re
import subprocess
import sys
from bisect import bisect_left, bisect_right

DEFAULT_PAIRS = ("bfd+binutils+gas:ld,gettext-runtime:gettext-tools,"
                 "gettext-tools:gettext-runtime,coreutils:findutils,"
                 "coreutils:diffutils,dpkg:dpkg-dev")
THRESHOLDS = list(range(50, 100, 5))
CLOSE = 0.8
TARGET_PRECISION = 0.85

# The locale of the tools' own messages must not change what they read or
# print, and resmerge wants UTF-8 to show the texts as they are.
TOOL_ENV = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")


# ---------------------------------------------------------------- PO files

PO_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "a": "\a", "b": "\b", "f": "\f",
              "v": "\v", "\\": "\\", '"': '"'}


def po_unquote(literal):
    body = literal[1:-1]
    out, i = [], 0
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            n = body[i + 1]
            if n in PO_ESCAPES:
                out.append(PO_ESCAPES[n])
                i += 2
                continue
            m = re.match(r"[0-7]{1,3}", body[i + 1:])
            if m:
                out.append(chr(int(m.group(), 8)))
                i += 1 + len(m.group())
                continue
        out.append(c)
        i += 1
    return "".join(out)


def read_po(path):
    """The entries of a PO file as dicts: msgctxt, msgid, msgid_plural,
    msgstr (the first form for plurals), fuzzy. Obsolete entries are left
    out: neither tool takes them."""
    entries, cur, field = [], None, None

    def finish():
        if cur is not None and "msgid" in cur:
            entries.append(cur)

    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line.strip():
                continue
            if line.startswith("#~"):
                continue
            if line.startswith("#"):
                if cur is not None and "msgid" in cur:
                    finish()
                    cur = None
                if cur is None:
                    cur = {"fuzzy": False}
                if line.startswith("#,") and "fuzzy" in line:
                    cur["fuzzy"] = True
                continue
            m = re.match(r'(msgctxt|msgid_plural|msgid|msgstr(?:\[(\d+)\])?)\s+(".*")$', line)
            if m:
                kw, form, literal = m.group(1), m.group(2), m.group(3)
                if kw in ("msgctxt", "msgid") and cur is not None and "msgid" in cur:
                    finish()
                    cur = None
                if cur is None:
                    cur = {"fuzzy": False}
                if kw.startswith("msgstr"):
                    field = "msgstr" if form in (None, "0") else "msgstr_other"
                else:
                    field = kw
                cur[field] = cur.get(field, "") + po_unquote(literal)
                continue
            if line.startswith('"') and cur is not None and field:
                cur[field] = cur.get(field, "") + po_unquote(line)
    finish()
    for e in entries:
        e.setdefault("msgstr", "")
    return entries


def po_quote(text):
    out = ['"']
    for c in text:
        if c == "\\":
            out.append("\\\\")
        elif c == '"':
            out.append('\\"')
        elif c == "\n":
            out.append("\\n")
        elif c == "\t":
            out.append("\\t")
        elif c == "\r":
            out.append("\\r")
        elif ord(c) < 0x20:
            out.append("\\%03o" % ord(c))
        else:
            out.append(c)
    out.append('"')
    return "".join(out)


def po_field(name, text):
    # One line per source line, as gettext writes them: msgmerge's and
    # resmerge's line numbers then point where a reader expects.
    parts = text.split("\n")
    lines = [p + "\n" for p in parts[:-1]] + ([parts[-1]] if parts[-1] else [])
    if len(lines) <= 1:
        return "%s %s\n" % (name, po_quote(text))
    return "%s \"\"\n%s\n" % (name, "\n".join(po_quote(l) for l in lines))


HEADER = ("Project-Id-Version: tm-eval\n"
          "MIME-Version: 1.0\n"
          "Content-Type: text/plain; charset=UTF-8\n"
          "Content-Transfer-Encoding: 8bit\n")


def write_po(path, pairs, language=None):
    header = HEADER + ("Language: %s\n" % language if language else "")
    with open(path, "w", encoding="utf-8") as f:
        f.write(po_field("msgid", "") + po_field("msgstr", header))
        for msgid, msgstr in pairs:
            f.write("\n" + po_field("msgid", msgid) + po_field("msgstr", msgstr))


# ---------------------------------------------------------------- catalogs

def catalog_path(locale_dir, lang, domain):
    return os.path.join(locale_dir, lang, "LC_MESSAGES", domain + ".mo")


def load_catalog(locale_dir, lang, domain, out):
    """The catalog's usable pairs, msgid -> msgstr, in UTF-8 whatever its
    own charset."""
    folder = os.path.join(out, "catalogs", lang)
    os.makedirs(folder, exist_ok=True)
    po = os.path.join(folder, domain + ".po")
    mo = catalog_path(locale_dir, lang, domain)
    if not os.path.exists(po) or os.path.getmtime(po) < os.path.getmtime(mo):
        raw = subprocess.run(["msgunfmt", mo], check=True, capture_output=True,
                             env=TOOL_ENV).stdout
        subprocess.run(["msgconv", "-t", "UTF-8", "-o", po + ".tmp", "-"], input=raw,
                       check=True, capture_output=True, env=TOOL_ENV)
        os.replace(po + ".tmp", po)
    pairs = {}
    for e in read_po(po):
        msgid, msgstr = e["msgid"], e["msgstr"]
        if (not msgid or e.get("msgctxt") is not None or "msgid_plural" in e or e["fuzzy"]
                or not msgstr or "#" in msgid or "#" in msgstr):
            continue
        pairs.setdefault(msgid, msgstr)
    return pairs


# ---------------------------------------------------------------- resmerge

SHOWN_ESCAPE = re.compile(r"\\\\|\\x([0-9A-Fa-f]{2})")


def unshown(text):
    """resmerge's JSON strings hold its terminal-safe text: a backslash
    doubled and every control or invisible byte as \\xHH, inside the JSON
    escaping. Undone here so the texts compare with the catalogs'."""
    out, pos = bytearray(), 0
    for m in SHOWN_ESCAPE.finditer(text):
        out += text[pos:m.start()].encode("utf-8")
        out += b"\\" if m.group(1) is None else bytes([int(m.group(1), 16)])
        pos = m.end()
    out += text[pos:].encode("utf-8")
    return out.decode("utf-8", errors="replace")


def run_resmerge(binary, folder, msgids, memory_po):
    """msgid -> (score, translation, memory source) of resmerge's best
    suggestion, for every msgid it had one for."""
    keys = {"K%d" % i: s for i, s in enumerate(msgids)}
    en = os.path.join(folder, "en.txt")
    xx = os.path.join(folder, "xx.txt")
    data = "".join("%s#%s#\r\n" % (k, s) for k, s in keys.items()).encode("utf-8")
    for path in (en, xx):
        with open(path, "wb") as f:
            f.write(data)
    cmd = [binary, "suggest", "--json", "--best", "1", "--min-score", "0",
           "--source", en, "--memory", memory_po, xx]
    p = subprocess.run(cmd, capture_output=True, env=TOOL_ENV)
    with open(os.path.join(folder, "resmerge.json"), "wb") as f:
        f.write(p.stdout)
    if p.returncode != 0:
        sys.exit("resmerge failed (%d): %s\n%s" % (p.returncode, " ".join(cmd),
                                                   p.stderr.decode(errors="replace")))
    found = {}
    for k in json.loads(p.stdout)["keys"]:
        if k["key"] not in keys or not k["suggestions"]:
            continue
        s = k["suggestions"][0]
        found[keys[k["key"]]] = (s["score"], unshown(s["translation"]),
                                 unshown(s.get("memorySource", "")))
    return found


# ---------------------------------------------------------------- msgmerge

def run_msgmerge(folder, msgids, memory_po, lang):
    pot = os.path.join(folder, "work.pot")
    defpo = os.path.join(folder, "def.po")
    outpo = os.path.join(folder, "out.po")
    write_po(pot, [(s, "") for s in msgids])
    write_po(defpo, [], lang)
    subprocess.run(["msgmerge", "--quiet", "--compendium=" + memory_po, defpo, pot,
                    "-o", outpo], check=True, capture_output=True, env=TOOL_ENV)
    return {e["msgid"]: e["msgstr"] for e in read_po(outpo)
            if e["msgid"] and e["msgstr"] and e.get("msgctxt") is None}


# ---------------------------------------------------------------- reachability

def closeness(suggestion, truth):
    return difflib.SequenceMatcher(None, suggestion, truth).ratio()


def reachable_chunk(truths, translations):
    # A ratio of 0.8 needs lengths within 2/3 and 3/2 of each other, so only
    # that slice of the memory sorted by length can pass; get_close_matches
    # over the slice answers as over the whole memory, much sooner.
    by_len = sorted(translations, key=len)
    lengths = [len(t) for t in by_len]
    out = []
    for truth in truths:
        n = len(truth)
        lo = bisect_left(lengths, (2 * n) / 3 - 1e-9)
        hi = bisect_right(lengths, 1.5 * n + 1e-9)
        out.append(bool(difflib.get_close_matches(truth, by_len[lo:hi], n=1, cutoff=CLOSE)))
    return out


def reachability(folder, truths, translations, jobs):
    translations = sorted(set(translations))
    digest = hashlib.sha256("\0".join(translations).encode()).hexdigest()
    cache_path = os.path.join(folder, "reachable.json")
    cache = {}
    if os.path.exists(cache_path):
        with open(cache_path, encoding="utf-8") as f:
            saved = json.load(f)
        if saved.get("memory") == digest:
            cache = saved["truths"]
    todo = sorted({t for t in truths if t not in cache})
    if todo:
        chunks = [todo[i::jobs] for i in range(jobs)]
        with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
            for chunk, result in zip(chunks, pool.map(reachable_chunk, chunks,
                                                     [translations] * len(chunks))):
                cache.update(zip(chunk, result))
        with open(cache_path, "w", encoding="utf-8") as f:
            json.dump({"memory": digest, "truths": cache}, f, ensure_ascii=False)
    return [cache[t] for t in truths]


# ---------------------------------------------------------------- one pair

def evaluate(args, lang, memory_domains, work_domain):
    name = "%s:%s" % ("+".join(memory_domains), work_domain)
    needed = list(memory_domains) + [work_domain]
    missing = [d for d in needed if not os.path.exists(catalog_path(args.locale_dir, lang, d))]
    if missing:
        print("skip %s %s: no catalog for %s" % (lang, name, ", ".join(missing)), file=sys.stderr)
        return None
    folder = os.path.join(args.out, lang, name.replace(":", "_to_").replace("+", "_"))
    os.makedirs(folder, exist_ok=True)

    memory = {}
    for d in memory_domains:
        for msgid, msgstr in load_catalog(args.locale_dir, lang, d, args.out).items():
            memory.setdefault(msgid, msgstr)
    memory_po = os.path.join(folder, "memory.po")
    write_po(memory_po, sorted(memory.items()), lang)

    work = load_catalog(args.locale_dir, lang, work_domain, args.out)
    exact = sum(1 for s in work if s in memory)
    items = sorted(s for s in work if s not in memory)
    total = len(items)
    if args.limit and len(items) > args.limit:
        items = sorted(random.Random("%d %s %s" % (args.seed, lang, name)).sample(items, args.limit))

    print("%s %s: memory %d, work %d (%d sampled), exact available %d"
          % (lang, name, len(memory), total, len(items), exact), file=sys.stderr, flush=True)
    rm = run_resmerge(args.resmerge, folder, items, memory_po)
    mm = run_msgmerge(folder, items, memory_po, lang)
    truths = [work[s] for s in items]
    reach = reachability(folder, truths, memory.values(), args.jobs)

    rows = []
    for s, truth, r in zip(items, truths, reach):
        row = {"source": s, "truth": truth, "reachable": r}
        if s in mm:
            row["mm"] = mm[s]
            row["mm_close"] = closeness(mm[s], truth) >= CLOSE
        if s in rm:
            score, translation, msrc = rm[s]
            row.update(rm_score=score, rm=translation, rm_source=msrc,
                       rm_close=closeness(translation, truth) >= CLOSE)
        rows.append(row)
    with open(os.path.join(folder, "items.json"), "w", encoding="utf-8") as f:
        json.dump(rows, f, ensure_ascii=False, indent=0)
    return {"lang": lang, "pair": name, "memory": len(memory), "work_total": total,
            "exact": exact, "rows": rows}


# ---------------------------------------------------------------- report

def counts(rows):
    """Counts of one group: items, reachable, msgmerge's (given, close,
    given on reachable items, close on them) and resmerge's the same at
    each threshold."""
    c = {"items": len(rows), "reachable": sum(r["reachable"] for r in rows),
         "mm": [0, 0, 0, 0], "rm": {t: [0, 0, 0, 0] for t in THRESHOLDS}}

    def add(tally, close, reachable):
        tally[0] += 1
        tally[1] += close
        tally[2] += reachable
        tally[3] += close and reachable

    for r in rows:
        if "mm" in r:
            add(c["mm"], r["mm_close"], r["reachable"])
        if "rm" in r:
            for t in THRESHOLDS:
                if r["rm_score"] >= t:
                    add(c["rm"][t], r["rm_close"], r["reachable"])
    return c


def line(label, tally, reachable):
    # Most work items have nothing close in the memory, and whatever a tool
    # suggests for them is wrong: the precision on the reachable ones alone
    # tells how well a tool picks when it can pick right.
    given, close, given_reachable, close_reachable = tally
    p = close / given if given else 0.0
    rc = close / reachable if reachable else 0.0
    pr = close_reachable / given_reachable if given_reachable else 0.0
    return "  %-12s %6d %6d %6d %7.3f %7.3f %9.3f" % (label, given, close, given - close, p, rc, pr)


def recommend(c):
    """The threshold with the best recall among those precise enough, and
    its precision and recall."""
    best = None
    for t in THRESHOLDS:
        given, close = c["rm"][t][:2]
        if not given or close / given < TARGET_PRECISION:
            continue
        recall = close / c["reachable"] if c["reachable"] else 0.0
        if best is None or recall > best[2]:
            best = (t, close / given, recall)
    return best


def block(title, c, extra=""):
    out = ["%s: %d work items, %d reachable%s" % (title, c["items"], c["reachable"], extra),
           "  %-12s %6s %6s %6s %7s %7s %9s" % ("", "given", "close", "wrong", "prec", "recall",
                                               "prec@rch"),
           line("msgmerge", c["mm"], c["reachable"])]
    for t in THRESHOLDS:
        out.append(line("resmerge>=%d" % t, c["rm"][t], c["reachable"]))
    rec = recommend(c)
    out.append("  best recall at precision >= %.2f: %s" % (
        TARGET_PRECISION, "%d%% (precision %.3f, recall %.3f)" % rec if rec else "none"))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--resmerge", required=True, help="the resmerge binary to measure")
    ap.add_argument("--languages", default="fr,de,es,ru,ja")
    ap.add_argument("--out", required=True, help="work folder; caches live here")
    ap.add_argument("--pairs", default=DEFAULT_PAIRS,
                    help="MEM+MEM:WORK,... (default: %(default)s)")
    ap.add_argument("--locale-dir", default="/usr/share/locale")
    ap.add_argument("--limit", type=int, default=1500, help="work items per pair at most (0: all)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--examples", type=int, default=5, help="wrong suggestions shown")
    args = ap.parse_args()
    args.resmerge = os.path.abspath(args.resmerge)
    args.out = os.path.abspath(args.out)
    os.makedirs(args.out, exist_ok=True)

    pairs = []
    for pair in args.pairs.split(","):
        mem, _, work = pair.strip().partition(":")
        if not mem or not work:
            ap.error("a pair is MEM+MEM:WORK, not %r" % pair)
        if any(d.startswith("gtk") for d in mem.split("+") + [work]):
            # Those catalogs are kept for checking the tuned threshold on
            # data that never took part in choosing it.
            ap.error("the gtk catalogs are kept out of this measurement")
        pairs.append((mem.split("+"), work))

    results = []
    for lang in args.languages.split(","):
        for mem, work in pairs:
            r = evaluate(args, lang.strip(), mem, work)
            if r:
                results.append(r)
    if not results:
        sys.exit("nothing measured: no language had the catalogs of a pair")

    report = ["resmerge suggest against msgmerge; close = difflib ratio >= %.1f to the "
              "truth; recall = close / reachable" % CLOSE, ""]
    everything = []
    langs = []
    for r in results:
        if r["lang"] not in langs:
            langs.append(r["lang"])
        everything += r["rows"]
        report += block("%s %s" % (r["lang"], r["pair"]), counts(r["rows"]),
                        " (of %d; memory %d pairs; exact available %d)"
                        % (r["work_total"], r["memory"], r["exact"]))
        report.append("")
    recs = []
    for lang in langs:
        rows = [row for r in results if r["lang"] == lang for row in r["rows"]]
        c = counts(rows)
        report += block("%s, all pairs" % lang, c, " (exact available %d)" % sum(
            r["exact"] for r in results if r["lang"] == lang))
        report.append("")
        recs.append((lang, recommend(c)))
    overall = counts(everything)
    report += block("OVERALL (%s)" % ",".join(langs), overall,
                    " (exact available %d)" % sum(r["exact"] for r in results))
    report.append("")
    report.append("Best recall at precision >= %.2f:" % TARGET_PRECISION)
    for lang, rec in recs + [("overall", recommend(overall))]:
        report.append("  %-8s %s" % (lang, "%d%% (precision %.3f, recall %.3f)" % rec
                                     if rec else "none"))

    rec = recommend(overall)
    # Without a threshold that precise, the wrong ones are shown at
    # resmerge's own default.
    threshold = rec[0] if rec else 75
    wrong = [(r["lang"], r["pair"], row) for r in results for row in r["rows"]
             if "rm" in row and row["rm_score"] >= threshold and not row["rm_close"]]
    with open(os.path.join(args.out, "wrong.tsv"), "w", encoding="utf-8") as f:
        f.write("lang\tpair\tscore\tratio\tsource\tmemory source\tsuggestion\ttruth\n")
        for lang, pair, row in wrong:
            f.write("\t".join([lang, pair, str(row["rm_score"]),
                               "%.2f" % closeness(row["rm"], row["truth"])]
                              + [json.dumps(row[k], ensure_ascii=False)
                                 for k in ("source", "rm_source", "rm", "truth")]) + "\n")
    report.append("")
    report.append("%d wrong suggestions at %d%%%s (all in %s); some of them:"
                  % (len(wrong), threshold, "" if rec else ", the default",
                     os.path.join(args.out, "wrong.tsv")))
    for lang, pair, row in random.Random(args.seed).sample(wrong, min(args.examples, len(wrong))):
        report.append("  %s %s score %d, ratio %.2f" % (lang, pair, row["rm_score"],
                                                         closeness(row["rm"], row["truth"])))
        for label, k in (("source", "source"), ("memory", "rm_source"),
                         ("suggested", "rm"), ("truth", "truth")):
            report.append("    %-9s %s" % (label, json.dumps(row[k], ensure_ascii=False)))

    text = "\n".join(report) + "\n"
    with open(os.path.join(args.out, "report.txt"), "w", encoding="utf-8") as f:
        f.write(text)
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
