#!/usr/bin/env python3
"""Writes large layout descriptions and control data for timing tavrik-preview as a whole
process (see docs/benchmarks.md, "Large documents" and "Whole processes").

    bench/make_big_layouts.py KIND COUNT OUT.xml [--data OUT-DATA.xml] [--length N]
                              [--ui OUT.ui] [--per-page N]

KIND is one of
  pages     a tabbed container of COUNT pages, one text control each
  views     COUNT views of one text control each, each behind a navigation entry
  empty     COUNT empty views, without navigation entries
  controls  one view of COUNT text controls
  unmatched one view of 1 000 tagged controls; the data (--data) holds COUNT ControlData
            elements whose tags no control has
  longtags  COUNT controls whose tags are --length characters long; the data holds as many
            elements with tags of the same length that differ from them
  entries   COUNT navigation entries, nested ten deep, all opening one view
  stray     one view of COUNT elements that build no control (each a finding of the checker)
  labelled  one view of COUNT text controls with a label, a unit and a validator, as
            tavrik_bench_layout builds them; --ui also writes the same widgets as a .ui
            document for QUiLoader (a label, a 16 x 16 label, a line edit and a unit label
            per control, placed absolutely where the single-column layout puts them)
  tabbed    a tabbed container of COUNT pages of --per-page (250) labelled controls each; --ui
            writes the same as a QTabWidget of COUNT pages, each page's widgets as `labelled`

Nothing here judges a time: the sizes are for finding how a cost grows.
"""

import argparse
import sys


def write(path, parts):
    with open(path, "w", encoding="utf-8") as out:
        out.write("".join(parts))


def text_control(tag, label="Parameter"):
    return f'<FdtTextControl tag="{tag}" label="{label}"/>'


def labelled_control(i):
    return (f'<FdtTextControl tag="{labelled_tag(i)}" label="Parameter {i}" unit="mA">'
            '<Validator type="numericRange" min="0" max="65535"/></FdtTextControl>')


def layout(kind, count, length, per_page=250):
    parts = ["<LayoutDescription>"]
    if kind == "views":
        parts.append("<NavigationArea>")
        parts += [f'<Entry label="View {i}" assignedApplicationViewId="{i + 1}"/>'
                  for i in range(count)]
        parts.append("</NavigationArea>")
    if kind == "labelled":
        parts.append('<NavigationArea hide="1">'
                     '<Entry label="Parameters" assignedApplicationViewId="1"/></NavigationArea>')
    if kind == "entries":
        parts.append("<NavigationArea>")
        for i in range(count):
            parts.append(f'<Entry label="Entry {i}" assignedApplicationViewId="1">')
            if i % 10 == 9 or i == count - 1:
                parts.append("</Entry>" * (i % 10 + 1))
        parts.append("</NavigationArea>")
    parts.append("<ApplicationArea>")
    if kind == "entries":
        parts.append('<GenericView viewId="1"/>')
    elif kind == "stray":
        parts.append('<GenericView viewId="1">')
        parts += ["<FdtTextControll/>" for i in range(count)]
        parts.append("</GenericView>")
    elif kind == "pages":
        parts.append('<TabbedContainer viewId="1">')
        parts += [f'<GenericView viewId="{i + 2}" label="Page {i}" '
                  f'layoutManager="SingleColumnLayout">{text_control(f"p{i}")}</GenericView>'
                  for i in range(count)]
        parts.append("</TabbedContainer>")
    elif kind == "views":
        parts += [f'<GenericView viewId="{i + 1}" layoutManager="SingleColumnLayout">'
                  f'{text_control(f"v{i}")}</GenericView>' for i in range(count)]
    elif kind == "empty":
        parts += [f'<GenericView viewId="{i + 1}"/>' for i in range(count)]
    elif kind == "controls":
        parts.append('<GenericView viewId="1" layoutManager="SingleColumnLayout">')
        parts += [text_control(f"c{i}") for i in range(count)]
        parts.append("</GenericView>")
    elif kind == "labelled":
        parts.append('<GenericView viewId="1" layoutManager="SingleColumnLayout">')
        parts += [labelled_control(i) for i in range(count)]
        parts.append("</GenericView>")
    elif kind == "tabbed":
        parts.append('<TabbedContainer viewId="1">')
        for page in range(count):
            parts.append(f'<GenericView viewId="{page + 2}" label="Page {page}" '
                         'layoutManager="SingleColumnLayout">')
            parts += [labelled_control(page * per_page + i) for i in range(per_page)]
            parts.append("</GenericView>")
        parts.append("</TabbedContainer>")
    elif kind == "unmatched":
        parts.append('<GenericView viewId="1" layoutManager="SingleColumnLayout">')
        parts += [text_control(f"parameter_{i}") for i in range(1000)]
        parts.append("</GenericView>")
    elif kind == "longtags":
        parts.append('<GenericView viewId="1" layoutManager="SingleColumnLayout">')
        parts += [text_control(long_tag("a", i, length)) for i in range(count)]
        parts.append("</GenericView>")
    parts.append("</ApplicationArea></LayoutDescription>\n")
    return parts


def labelled_tag(i):
    return f"Parameter_{i}"


def ui_widget(cls, name, x, y, w, h, text=None):
    geometry = (f'<property name="geometry"><rect><x>{x}</x><y>{y}</y><width>{w}</width>'
                f'<height>{h}</height></rect></property>')
    label = f'<property name="text"><string>{text}</string></property>' if text else ""
    return f'<widget class="{cls}" name="{name}">{geometry}{label}</widget>'


def ui_controls(first, count):
    """The four widgets of each labelled control, where the single-column layout puts them."""
    parts = []
    for i in range(first, first + count):
        tag, y = labelled_tag(i), 8 + (i - first) * 40
        parts += [ui_widget("QLabel", f"{tag}.label", 8, y, 160, 32, f"Parameter {i}"),
                  ui_widget("QLabel", f"{tag}.indicator", 168, y, 16, 16),
                  ui_widget("QLineEdit", tag, 194, y, 150, 24),
                  ui_widget("QLabel", f"{tag}.unit", 354, y, 50, 24, "mA")]
    return parts


def ui_document(kind, count, per_page=250):
    """The widgets of a `labelled` view, or the pages of a `tabbed` container, as a .ui
    document, each widget where the view places it."""
    parts = ['<?xml version="1.0" encoding="UTF-8"?><ui version="4.0"><class>Parameters</class>'
             '<widget class="QWidget" name="Parameters"><property name="geometry"><rect><x>0</x>'
             '<y>0</y><width>1000</width><height>800</height></rect></property>']
    if kind == "tabbed":
        parts.append('<widget class="QTabWidget" name="tabs"><property name="geometry"><rect>'
                     '<x>0</x><y>0</y><width>1000</width><height>800</height></rect></property>')
        for page in range(count):
            parts.append(f'<widget class="QWidget" name="page{page}">'
                         f'<attribute name="title"><string>Page {page}</string></attribute>')
            parts += ui_controls(page * per_page, per_page)
            parts.append("</widget>")
        parts.append("</widget>")
    else:
        parts += ui_controls(0, count)
    parts.append("</widget></ui>\n")
    return parts


def long_tag(letter, i, length):
    head = f"{i}_"
    return head + letter * max(0, length - len(head))


def data(kind, count, length):
    parts = ["<ControlDataList>"]
    if kind == "unmatched":
        parts += [f'<ControlData tag="unknown_{i}" value="1"/>' for i in range(count)]
    elif kind == "longtags":
        parts += [f'<ControlData tag="{long_tag("b", i, length)}" value="1"/>'
                  for i in range(count)]
    else:
        parts += [f'<ControlData tag="c{i}" value="{i}"/>' for i in range(count)]
    parts.append("</ControlDataList>\n")
    return parts


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("kind", choices=["pages", "views", "empty", "controls", "unmatched",
                                         "longtags", "entries", "stray", "labelled", "tabbed"])
    parser.add_argument("count", type=int)
    parser.add_argument("out")
    parser.add_argument("--data", help="also write control data to this file")
    parser.add_argument("--length", type=int, default=200000, help="tag length for longtags")
    parser.add_argument("--ui", help="labelled, tabbed: also write the same widgets as a .ui "
                        "document")
    parser.add_argument("--per-page", type=int, default=250,
                        help="tabbed: labelled controls on each page")
    args = parser.parse_args()
    if args.count < 0:
        sys.exit("make_big_layouts.py: COUNT must not be negative")
    if args.ui and args.kind not in ("labelled", "tabbed"):
        sys.exit("make_big_layouts.py: --ui is for KIND labelled or tabbed")
    if args.per_page < 0:
        sys.exit("make_big_layouts.py: --per-page must not be negative")
    write(args.out, layout(args.kind, args.count, args.length, args.per_page))
    if args.data:
        write(args.data, data(args.kind, args.count, args.length))
    if args.ui:
        write(args.ui, ui_document(args.kind, args.count, args.per_page))


if __name__ == "__main__":
    main()
