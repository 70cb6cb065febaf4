"""Reads an orvane-convert --report page, as a browser's DOM or as written, for
convert_report_e2e.sh. Run with Debian's python3, which python3-html5lib serves.

  report_page.py strict PAGE
      parses PAGE as HTML5 in strict mode: the first parse error fails.
  report_page.py sweep DOM SUMMARY GT ENGINE_OUTPUT Z0 ROWS CHARTS PICTURES
      checks the page against the run's --summary and --gt lines, the engine's ANTENNA INPUT
      PARAMETERS and an SWR computed here, each row's peak direction against its picture's
      caption, the feed points' resonances and SWR bands against the interpolations computed
      here from the engine's R and X, the SWR chart's axis (from 1), and the gain chart's
      highest point against the largest peak of --summary.
  report_page.py probe PAGE COPY
      writes COPY: PAGE with a script that measures, in the browser, the text of its charts and
      pictures, the table header's position and each text's box against its chart's, and leaves
      the figures in the DOM for `measured`.
  report_page.py measured DOM
      checks those figures: text at least 11 px high on screen but for the smallest tenth, the
      header sticky, no text outside its chart.
  report_page.py text DOM
      prints the page's text, a line per table row, cells separated by tabs.
"""
import cmath
import re
import sys
from decimal import Decimal

import html5lib

H = "{http://www.w3.org/1999/xhtml}"
S = "{http://www.w3.org/2000/svg}"


def parse(path):
    with open(path, "rb") as page:
        return html5lib.parse(page.read(), treebuilder="etree")


def classes(element):
    return element.get("class", "").split()


def text(element):
    return "".join(element.itertext()).strip()


def cells(row, name):
    return [td for td in row.iter(H + "td") if name in classes(td)]


def one(row, name):
    found = cells(row, name)
    if len(found) != 1:
        raise SystemExit(f"{len(found)} cells of class {name} in a row")
    return text(found[0])


def engine_feed_points(path):
    """The impedance texts of each ANTENNA INPUT PARAMETERS block, in order."""
    return [[(r, x) for _, _, r, x in block] for _, block in engine_sweep(path)]


def engine_sweep(path):
    """Each ANTENNA INPUT PARAMETERS block with the frequency heading before it:
    (MHz, [(tag, segment, R text, X text)])."""
    blocks = []
    mhz = None
    lines = open(path, encoding="ascii", errors="replace").read().split("\n")
    for k, line in enumerate(lines):
        heading = re.match(r"\s*FREQUENCY : (\S+) MHz", line)
        if heading:
            mhz = float(heading.group(1))
        if "ANTENNA INPUT PARAMETERS" not in line:
            continue
        block = []
        for data in lines[k + 3:]:
            if not data.strip():
                break
            fields = data.split()
            block.append((fields[0], fields[1], fields[6], fields[7]))
        blocks.append((mhz, block))
    return blocks


def feed_figures(path, z0):
    """Per feed "tag, segment": its resonances and its SWR <= 2 and <= 1.5 bands, as the page
    prints them, computed from the engine's R and X."""
    steps = {}
    for mhz, block in engine_sweep(path):
        for tag, segment, r, x in block:
            feed = steps.setdefault(f"tag {tag}, segment {segment}", [])
            if not feed or feed[-1][0] != mhz:
                feed.append((mhz, float(r), float(x)))
    figures = {}
    for feed, points in steps.items():
        resonances = []
        for k, (f, r, x) in enumerate(points):
            if x == 0:
                resonances.append((f"{f:.3f}", f"{r:.2f}"))
            elif k + 1 < len(points) and points[k + 1][2] != 0 and (x < 0) != (points[k + 1][2] < 0):
                f1, r1, x1 = points[k + 1]
                t = -x / (x1 - x)
                resonances.append((f"{f + t * (f1 - f):.3f}", f"{r + t * (r1 - r):.2f}"))
        bands = {}
        for level in (2, 1.5):
            ratios = [swr(r, x, z0) if r > 0 else None for _, r, x in points]
            inside = [s is not None and s <= level for s in ratios]
            found = []
            k = 0
            while k < len(points):
                if not inside[k]:
                    k += 1
                    continue
                last = k
                while last + 1 < len(points) and inside[last + 1]:
                    last += 1

                def edge(i, o):
                    if ratios[o] is None:
                        return points[i][0]
                    t = (level - ratios[i]) / (ratios[o] - ratios[i])
                    return points[i][0] + t * (points[o][0] - points[i][0])
                low = edge(k, k - 1) if k > 0 else None
                high = edge(last, last + 1) if last + 1 < len(points) else None
                width = (f"{(high - low) / ((high + low) / 2) * 100:.1f}"
                         if low is not None and high is not None else None)
                found.append((f"{low:.3f}" if low is not None else "below",
                              f"{high:.3f}" if high is not None else "above", width))
                k = last + 1
            bands[level] = found
        figures[feed] = (resonances, bands)
    return figures


def span(element, name):
    found = [e for e in element.iter(H + "span") if name in classes(e)]
    return text(found[0]) if found else None


def page_feed_failures(section, engine_path, z0):
    failures = []
    expected = feed_figures(engine_path, z0)
    rows = [tr for tr in section.iter(H + "tr") if "feed" in classes(tr)]
    if len(rows) != len(expected):
        failures.append(f"{len(rows)} feed rows, the engine {len(expected)}")
    for row in rows:
        name = text(next(row.iter(H + "td")))
        resonances, bands = expected.get(name, ([], {}))
        cell = next(td for td in row.iter(H + "td") if "resonances" in classes(td))
        shown = [(span(li, "mhz"), span(li, "ohms")) for li in cell.iter(H + "li")]
        if shown != resonances:
            failures.append(f"{name}: resonances {shown}, computed {resonances}")
        if not resonances and text(cell) != "none found":
            failures.append(f"{name}: no resonance, the page says {text(cell)!r}")
        for level, key in ((2, "swr-2"), (1.5, "swr-1.5")):
            cell = next(td for td in row.iter(H + "td") if key in classes(td))
            shown = [(span(li, "low"), span(li, "high"), span(li, "width"))
                     for li in cell.iter(H + "li")]
            if shown != bands[level]:
                failures.append(f"{name}: SWR <= {level} bands {shown}, computed {bands[level]}")
    return failures


def swr_axis_failures(chart):
    """The SWR axis starts at 1 and ends at 10 at most: the numbers left of the plot."""
    ticks = [float(text(t)) for t in chart.iter(S + "text")
             if re.fullmatch(r"-?[0-9.]+", text(t)) and float(t.get("x")) < 64]
    if not ticks or min(ticks) != 1 or max(ticks) > 10:
        return [f"the SWR axis runs over {ticks}, not from 1 up to at most 10"]
    return []


def swr(r, x, z0):
    g = abs((complex(r, x) - z0) / (complex(r, x) + z0))
    return (1 + g) / (1 - g)


def sweep(dom_path, summary_path, gt_path, engine_path, z0, rows_wanted, charts_wanted,
          pictures_wanted):
    failures = []
    dom = parse(dom_path)
    rows = [tr for tr in dom.iter(H + "tr") if "result" in classes(tr)]
    if len(rows) != rows_wanted:
        failures.append(f"{len(rows)} result rows, not {rows_wanted}")
    summary = [line.split("\t") for line in open(summary_path).read().splitlines()]
    gt = {}
    for line in open(gt_path).read().splitlines():
        fields = line.split("\t")
        gt.setdefault(fields[0], []).append(fields)
    feeds = engine_feed_points(engine_path)
    if len(feeds) != len(rows):
        failures.append(f"{len(feeds)} ANTENNA INPUT PARAMETERS blocks for {len(rows)} rows")
    for row, line, feed in zip(rows, summary, feeds):
        name = text(next(td for td in row.iter(H + "td")).find(H + "a"))
        if name != line[0]:
            failures.append(f"row {name!r} where --summary has {line[0]!r}")
            continue
        if one(row, "peak") != line[1]:
            failures.append(f"{name}: peak {one(row, 'peak')}, --summary {line[1]}")
        # The direction is the analysed peak's, as the picture's caption gives it.
        number = row.get("id").split("-")[1]
        picture = next(f for f in dom.iter(H + "figure") if f.get("id") == "picture-" + number)
        caption = " ".join(text(t) for t in picture.iter(S + "text"))
        aimed = re.search(r"at azimuth (-?\d+)\u00b0, elevation (-?\d+)\u00b0", caption)
        shown = [one(row, "azimuth"), one(row, "elevation")]
        if not aimed or shown != [aimed.group(1), aimed.group(2)]:
            failures.append(f"{name}: peak direction {shown}, the caption {aimed and aimed.groups()}")
        if gt:
            ta = [text(td) for td in cells(row, "ta")]
            merit = [text(td) for td in cells(row, "gt")]
            lines = gt.get(name, [])
            if ta != [fields[2] for fields in lines] or merit != [fields[4] for fields in lines]:
                failures.append(f"{name}: TA {ta} G/T {merit}, --gt {lines}")
            if lines and one(row, "tloss") != lines[0][5]:
                failures.append(f"{name}: TLOSS {one(row, 'tloss')}, --gt {lines[0][5]}")
        resistances = [s.strip() for s in one_html(row, "resistance")]
        reactances = [s.strip() for s in one_html(row, "reactance")]
        ratios = [s.strip() for s in one_html(row, "swr")]
        if len(resistances) != len(feed):
            failures.append(f"{name}: {len(resistances)} excitations, the engine {len(feed)}")
        for r, x, s, (er, ex) in zip(resistances, reactances, ratios, feed):
            if Decimal(r) != Decimal(er) or Decimal(x) != Decimal(ex):
                failures.append(f"{name}: R {r} X {x}, the engine {er} {ex}")
            expected = swr(float(er), float(ex), z0)
            if abs(float(s) - expected) > 0.005 + 1e-9:
                failures.append(f"{name}: SWR {s}, computed {expected:.4f}")

    charts = [figure.find(S + "svg") for figure in dom.iter(H + "figure") if "chart" in classes(figure)]
    if len(charts) != charts_wanted or None in charts:
        failures.append(f"{len(charts)} charts, not {charts_wanted}")
    pictures = [figure for figure in dom.iter(H + "figure")
                if figure.get("id", "").startswith("picture-") and figure.find(S + "svg") is not None]
    if len(pictures) != pictures_wanted:
        failures.append(f"{len(pictures)} pictures, not {pictures_wanted}")
    if charts and charts[0] is not None:
        failures += gain_chart_failures(charts[0], summary)
    for figure in dom.iter(H + "figure"):
        if figure.get("id", "").startswith("chart-swr") and figure.find(S + "svg") is not None:
            failures += swr_axis_failures(figure.find(S + "svg"))
    section = next(s for s in dom.iter(H + "section") if "output" in classes(s))
    failures += page_feed_failures(section, engine_path, z0)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


def gain_chart_failures(chart, summary):
    """The highest point of the peak gain's series lies at the frequency of the largest peak."""
    failures = []
    # The series' colour is its legend's: the text group holding "peak gain".
    colour = next((g.get("fill") for g in chart.iter(S + "g")
                   if any(text(t) == "peak gain" for t in g.iter(S + "text"))), None)
    points = [(float(c.get("cy")), float(c.get("cx")))
              for g in chart.iter(S + "g") if colour and g.get("stroke") == colour
              for c in g.iter(S + "circle")]
    if len(points) != len(summary):
        return [f"{len(points)} points of gain for {len(summary)} results"]
    best = max(Decimal(line[1]) for line in summary)
    best_mhz = {float(re.search(r"-([0-9.]+)MHz", line[0]).group(1))
                for line in summary if Decimal(line[1]) == best}
    # The frequency of a point from its x, through the axis's tick labels: the numbers written
    # lowest on the chart.
    numbers = [(float(t.get("y")), float(t.get("x")), float(text(t)))
               for t in chart.iter(S + "text") if re.fullmatch(r"-?[0-9.]+", text(t))]
    lowest = max(y for y, _, _ in numbers)
    ticks = sorted((x, value) for y, x, value in numbers if y == lowest)
    (x0, f0), (x1, f1) = ticks[0], ticks[-1]
    highest = min(points)
    mhz = f0 + (highest[1] - x0) * (f1 - f0) / (x1 - x0)
    if not any(abs(mhz - f) < 1e-3 for f in best_mhz):
        failures.append(f"the gain chart's highest point is at {mhz} MHz, the peak at {best_mhz}")
    xs = [x for _, x in points]
    if xs != sorted(xs):
        failures.append("the gain chart's points are not in the order of frequency")
    return failures


def one_html(row, name):
    """A cell's lines, one per excitation (separated by <br>)."""
    found = cells(row, name)
    if len(found) != 1:
        raise SystemExit(f"{len(found)} cells of class {name} in a row")
    cell = found[0]
    parts = [cell.text or ""]
    for child in cell:
        if child.tag == H + "br":
            parts.append(child.tail or "")
        else:
            parts[-1] += text(child) + (child.tail or "")
    return parts


PROBE = """
<script>
// Measures the page as shown: left in the DOM for report_page.py measured.
addEventListener("load", () => {
  const sizes = [], outside = [];
  for (const svg of document.querySelectorAll("figure.chart svg, figure.picture svg")) {
    const box = svg.getBoundingClientRect();
    const scale = box.width / svg.viewBox.baseVal.width;
    for (const t of svg.querySelectorAll("text")) {
      if (!t.textContent.trim()) continue;
      sizes.push(parseFloat(getComputedStyle(t).fontSize) * scale);
      const r = t.getBoundingClientRect();
      if (r.left < box.left - 0.5 || r.right > box.right + 0.5 || r.top < box.top - 0.5 ||
          r.bottom > box.bottom + 0.5) {
        outside.push(svg.parentNode.id + ": " + t.textContent);
      }
    }
  }
  const th = document.querySelector("table.figures thead th");
  const first = document.querySelector("table.figures tbody td");
  const out = document.createElement("pre");
  out.id = "measures";
  out.textContent = JSON.stringify({sizes, outside, width: innerWidth,
    header: th ? getComputedStyle(th).position : "none",
    column: first ? getComputedStyle(first).position : "none"});
  document.body.appendChild(out);
});
</script>
"""


def measured(dom_path):
    import json
    dom = parse(dom_path)
    found = [e for e in dom.iter(H + "pre") if e.get("id") == "measures"]
    if not found:
        print("the probe left no measures")
        return 1
    m = json.loads(text(found[0]))
    failures = []
    sizes = sorted(m["sizes"])
    if not sizes:
        failures.append("no text in charts or pictures")
    elif sizes[len(sizes) // 10] < 11:
        failures.append(f"a tenth of the texts or more below 11 px: {sizes[:len(sizes) // 10 + 1]}")
    if m["header"] != "sticky" or m["column"] != "sticky":
        failures.append(f"header {m['header']}, first column {m['column']}, not sticky")
    if m["outside"]:
        failures.append(f"texts outside their chart: {m['outside'][:5]}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


def main():
    mode = sys.argv[1]
    if mode == "strict":
        with open(sys.argv[2], "rb") as page:
            html5lib.HTMLParser(strict=True).parse(page.read())
        return 0
    if mode == "sweep":
        dom, summary, gt, engine, z0, rows, charts, pictures = sys.argv[2:10]
        return sweep(dom, summary, gt, engine, float(z0), int(rows), int(charts), int(pictures))
    if mode == "probe":
        page = open(sys.argv[2], encoding="utf-8", errors="surrogateescape").read()
        with open(sys.argv[3], "w", encoding="utf-8", errors="surrogateescape") as copy:
            copy.write(page.replace("</body>", PROBE + "</body>"))
        return 0
    if mode == "measured":
        return measured(sys.argv[2])
    if mode == "text":
        dom = parse(sys.argv[2])
        for row in dom.iter(H + "tr"):
            print("\t".join(text(cell) for cell in row if cell.tag in (H + "td", H + "th")))
        return 0
    raise SystemExit("unknown mode " + mode)


if __name__ == "__main__":
    sys.exit(main())
