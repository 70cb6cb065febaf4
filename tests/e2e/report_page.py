"""Reads an orvane-convert --report page, as a browser's DOM or as written, for
convert_report_e2e.sh. Run with Debian's python3, which python3-html5lib serves.

  report_page.py strict PAGE
      parses PAGE as HTML5 in strict mode: the first parse error fails.
  report_page.py sweep DOM SUMMARY GT ENGINE_OUTPUT Z0 ROWS CHARTS PICTURES
      checks the page against the run's --summary and --gt lines, the engine's ANTENNA INPUT
      PARAMETERS and an SWR computed here, and the gain chart's highest point against the
      largest peak of --summary.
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
    blocks = []
    lines = open(path, encoding="ascii", errors="replace").read().split("\n")
    for k, line in enumerate(lines):
        if "ANTENNA INPUT PARAMETERS" not in line:
            continue
        block = []
        for data in lines[k + 3:]:
            if not data.strip():
                break
            fields = data.split()
            block.append((fields[6], fields[7]))
        blocks.append(block)
    return blocks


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
        shown = [one(row, "peak"), one(row, "azimuth"), one(row, "elevation")]
        if shown != line[1:4]:
            failures.append(f"{name}: peak {shown}, --summary {line[1:4]}")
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
    for failure in failures:
        print(failure)
    return 1 if failures else 0


def gain_chart_failures(chart, summary):
    """The highest point of the peak gain's series lies at the frequency of the largest peak."""
    failures = []
    # The series' colour is its legend's: the text group holding "... peak gain (dBi)".
    colour = next((g.get("fill") for g in chart.iter(S + "g")
                   if any(text(t).endswith("peak gain (dBi)") for t in g.iter(S + "text"))), None)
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


def main():
    mode = sys.argv[1]
    if mode == "strict":
        with open(sys.argv[2], "rb") as page:
            html5lib.HTMLParser(strict=True).parse(page.read())
        return 0
    if mode == "sweep":
        dom, summary, gt, engine, z0, rows, charts, pictures = sys.argv[2:10]
        return sweep(dom, summary, gt, engine, float(z0), int(rows), int(charts), int(pictures))
    if mode == "text":
        dom = parse(sys.argv[2])
        for row in dom.iter(H + "tr"):
            print("\t".join(text(cell) for cell in row if cell.tag in (H + "td", H + "th")))
        return 0
    raise SystemExit("unknown mode " + mode)


if __name__ == "__main__":
    sys.exit(main())
