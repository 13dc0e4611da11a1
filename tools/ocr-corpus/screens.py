"""More screens of the OCR corpus: the layouts a recogniser gets wrong most easily.

Two text columns, grids with and without rules, e-mail headers and address lists, forms
with fields side by side, settings lists with switches, mixed sizes with a large first
letter and bullets, an editor with line numbers, a terminal, a dense 4K page of two code
panes, chat; several at 200% as well, and crops whose edge cuts through a line (the cut
lines are marked with the class "cut" and are no part of the truth).
"""

from cases import GROW, H, TOGGLE_OFF, TOGGLE_ON, box, case, esc, ln, span, table

TOGGLE_CSS = """
.toggle { display: inline-block; width: 34px; height: 18px; border-radius: 9px; background: #c3c9d4; position: relative; flex: none; }
.toggle.on { background: #2f7be5; }
.toggle i { position: absolute; top: 2px; left: 2px; width: 14px; height: 14px; border-radius: 7px; background: #ffffff; }
.toggle.on i { left: 18px; }
"""


def at_200(c):
    """The same screen at 200%: twice the pixels, every length doubled."""
    doubled = case(c.name + "-200", (c.width * 2, c.height * 2), c.font, c.about + " (at 200%)",
                   c.colours, c.body, "")
    doubled.css = c.css + f"\nhtml {{ zoom: 2; }} html, body {{ width: {c.width}px; height: {c.height}px; }}\n"
    return doubled


# --------------------------------------------------------------------------- e-mail header

def mail_header():
    def addresses(label, people):
        return ln(span(label, cls="lab"), "; ".join(f"{n} <{a}>" for n, a in people), cls="hrow")
    body = box(
        ln("Re: Q2 budget review - final numbers", cls="subj"),
        addresses("From:", [("Tomasz Nowak", "tomasz.nowak@northwind.io")]),
        addresses("To:", [("Ingrid Müller", "ingrid.mueller@northwind.io"),
                          ("Peter Parker", "peter_parker@example.com")]),
        addresses("Cc:", [("Finance Team", "finance@northwind.io"),
                          ("Ana Souza", "ana.souza+budget@northwind.io")]),
        ln(span("Date:", cls="lab"), "Tue, 14 May 2024 08:17", cls="hrow"),
        box(cls="rule"),
        ln("Hi Ingrid,", cls="p"),
        ln("the numbers are attached; the travel line went down by 12% against Q1.", cls="p"),
        ln("Can we move the call to Thursday 16:00?", cls="p"),
        ln("Thanks, Tomasz", cls="p"),
        box(cls="rule"),
        ln("Recipients", cls="h"),
        *[ln(span(n, cls="who"), span(a, cls="addr"), span(r, cls="role"), cls="arow")
          for n, a, r in [("Ingrid Müller", "ingrid.mueller@northwind.io", "To"),
                          ("Peter Parker", "peter_parker@example.com", "To"),
                          ("Finance Team", "finance@northwind.io", "Cc"),
                          ("Ana Souza", "ana.souza+budget@northwind.io", "Cc"),
                          ("O'Neil, Kate", "k.oneil@contoso.co.uk", "Bcc")]],
        cls="mail", panel="mail")
    css = """
    body { background: #ffffff; color: #202124; font-size: 12px; }
    .mail { padding: 14px 18px; }
    .subj { font-size: 16px; font-weight: bold; margin-bottom: 10px; }
    .hrow { line-height: 18px; gap: 0; }
    .lab { width: 64px; color: #5f6368; }
    .rule { border-top: 1px solid #dadce0; margin: 10px 0; }
    .p { line-height: 19px; font-size: 13px; }
    .h { font-weight: bold; font-size: 13px; margin-bottom: 6px; }
    .arow { line-height: 20px; gap: 0; }
    .who { width: 150px; } .addr { width: 250px; color: #1a73e8; } .role { color: #5f6368; }
    """
    return case("mail-header", (720, 400), "Liberation Sans",
                "E-mail header: names with addresses in angle brackets, semicolons, a list of recipients",
                "dark text on white, 12 px; blue addresses",
                body, css)


# --------------------------------------------------------------------------- two columns

ARTICLE_LEFT = [
    "Optical character recognition turns",
    "pictures of text into text that a",
    "program can search, copy and edit.",
    "Early readers matched each letter",
    "against stored shapes; they needed",
    "one typeface and clean paper.",
    "Modern engines read whole lines at",
    "once and guess words from context.",
]
ARTICLE_RIGHT = [
    "Screens are easier than paper in one",
    "way: the letters are sharp and the",
    "colours flat. They are harder in",
    "another: text is small, often light",
    "on dark, and laid out in panels,",
    "tables and columns that a reader",
    "must keep apart, or the lines of",
    "two columns run into each other.",
]


def article_columns(name="article-columns", font="DejaVu Sans", size=14, dark=False):
    columns = box(
        box(*[ln(t, cls="t") for t in ARTICLE_LEFT], cls="col", panel="left"),
        box(*[ln(t, cls="t") for t in ARTICLE_RIGHT], cls="col", panel="right"),
        cls="cols")
    body = box(ln("Reading the screen", cls="title", tag="h1"),
               ln("A short history of text recognition, in two columns", cls="sub"),
               cls="head", panel="head") + columns + box(
        ln("Page 2 of 7", cls="foot"), cls="footer", panel="foot")
    bg, fg, sub = ("#1e1f22", "#dcdde0", "#9a9ca3") if dark else ("#fbf8f1", "#2b2a27", "#6b675f")
    css = f"""
    body {{ background: {bg}; color: {fg}; font-size: {size}px; }}
    .head {{ padding: 18px 28px 8px; }}
    .title {{ font-size: 22px; }}
    .sub {{ color: {sub}; margin-top: 4px; }}
    .cols {{ display: flex; gap: 36px; padding: 6px 28px; }}
    .col {{ width: 300px; }}
    .t {{ line-height: {round(size * 1.45)}px; }}
    .footer {{ padding: 10px 28px; }}
    .foot {{ color: {sub}; font-size: 12px; }}
    """
    colours = "light grey on dark grey" if dark else "dark text on a cream tint"
    return case(name, (720, 330 + (size - 14) * 14), font,
                "Article in two text columns under a full-width heading",
                colours, body, css)


# --------------------------------------------------------------------------- grids

def spreadsheet():
    head = ["", "A", "B", "C", "D", "E"]
    rows = [["1", "Region", "Q1", "Q2", "Q3", "Owner"],
            ["2", "North", "1,204", "1,388", "1,512", "Ada"],
            ["3", "South", "986", "1,045", "1,210", "Grace"],
            ["4", "East", "2,310", "2,002", "2,475", "Linus"],
            ["5", "West", "744", "812", "903", "Ken"],
            ["6", "Total", "5,244", "5,247", "6,100", ""],
            ["7", "", "", "", "", ""]]
    grid = table(head, rows, cls="sheet", align="clrrrl")
    top = box(ln(span("Sales 2024.xlsx", cls="b"), span("Edited 5 minutes ago", cls="muted")),
              ln(span("fx", cls="fx"), "=SUM(C2:C5)", cls="formula"), cls="top", panel="top")
    css = """
    body { background: #ffffff; color: #1f1f1f; font-size: 13px; }
    .top { padding: 10px 12px; background: #f1f3f4; border-bottom: 1px solid #c7c7c7; }
    .muted { color: #5f6368; font-size: 12px; }
    .formula { margin-top: 6px; }
    .fx { color: #5f6368; font-style: italic; }
    .sheet { margin: 0; }
    .sheet th { background: #f8f9fa; color: #5f6368; font-weight: normal; border: 1px solid #c7c7c7; padding: 3px 10px; min-width: 40px; }
    .sheet td { border: 1px solid #e2e2e2; padding: 3px 12px; min-width: 86px; height: 22px; }
    .sheet td:first-child { background: #f8f9fa; color: #5f6368; min-width: 36px; text-align: center; }
    .sheet tr:nth-child(1) td { font-weight: bold; }
    """
    return case("spreadsheet", (680, 300), "Liberation Sans",
                "Spreadsheet: column letters, row numbers, a ruled grid of words and numbers, a formula bar",
                "dark text on white, grey ruled cells; grey headers",
                top + box(grid, panel="grid"), css)


def plain_table(name="plain-table", dark=False):
    rows = [("Name", "Owner", "Due", "State"),
            ("Docs", "Ada", "14 May", "Open"),
            ("Release notes", "Grace", "16 May", "Review"),
            ("Migration", "Linus", "20 May", "Blocked"),
            ("Price list", "Ken", "31 May", "Done")]
    body = box(ln("Tasks this sprint", cls="h"),
               *[H(f'<div class="ln r4{" th" if i == 0 else ""}">'
                   + "".join(f"<span>{esc(c)}</span>" for c in r) + "</div>")
                 for i, r in enumerate(rows)],
               cls="page", panel="page")
    bg, fg = ("#0f1115", "#e6e6e6") if dark else ("#eef4fb", "#1b2430")
    css = f"""
    body {{ background: {bg}; color: {fg}; font-size: 13px; }}
    .page {{ padding: 18px 24px; }}
    .h {{ font-weight: bold; font-size: 16px; margin-bottom: 10px; }}
    .r4 {{ display: grid; grid-template-columns: 170px 120px 100px 100px; line-height: 26px; }}
    .th {{ font-weight: bold; }}
    """
    colours = "light text on near-black, no rules" if dark else "dark text on a pale blue tint, no rules"
    return case(name, (560, 200), "DejaVu Sans", "Table without rules: a header row and four rows",
                colours, body, css)


# --------------------------------------------------------------------------- forms

def form_columns():
    def pair(left, right):
        return (ln(span(left[0], cls="lab"), span(right[0], cls="lab"), cls="two")
                + ln(span(left[1], cls="inp"), span(right[1], cls="inp"), cls="two"))
    body = box(
        ln("Billing details", cls="h"),
        pair(("First name", "Ada"), ("Last name", "Lovelace")),
        pair(("Company", "Analytical Engines Ltd"), ("VAT number", "GB 123 4567 89")),
        pair(("City", "London"), ("Postcode", "SW1A 1AA")),
        ln(span("Cancel", cls="btn"), span("Save details", cls="btn blue"), cls="acts"),
        cls="card", panel="form")
    css = """
    body { background: #f3f4f6; color: #111827; font-size: 14px; padding: 16px; }
    .card { background: #ffffff; border: 1px solid #e5e7eb; border-radius: 8px; padding: 18px 22px; width: 620px; }
    .h { font-weight: bold; font-size: 18px; margin-bottom: 12px; }
    .two { gap: 0; }
    .two > span { width: 300px; }
    .lab { color: #4b5563; font-size: 13px; margin-top: 10px; }
    .inp { border: 1px solid #d1d5db; border-radius: 4px; padding: 6px 10px; margin: 4px 0; }
    .two > .inp { width: 280px; margin-right: 20px; }
    .acts { justify-content: flex-end; margin-top: 16px; }
    .btn { border: 1px solid #d1d5db; border-radius: 4px; padding: 6px 14px; }
    .btn.blue { background: #2563eb; color: #ffffff; border-color: #2563eb; }
    """
    return case("form-columns", (680, 330), "Liberation Sans",
                "Form with fields side by side: labels above inputs in two columns, buttons",
                "dark text on white card over pale grey; blue button",
                body, css)


def settings_switches(dark=True):
    rows = [("Wi-Fi", True, "Connected to Northwind-5G"),
            ("Bluetooth", False, "Off"),
            ("Airplane mode", False, "Off"),
            ("Night light", True, "Until 07:00"),
            ("Do not disturb", True, "Until you turn it off"),
            ("Location services", False, "Apps cannot see where you are")]
    items = []
    for title, on, sub in rows:
        items.append(box(ln(span(title, cls="t"), GROW, TOGGLE_ON if on else TOGGLE_OFF, cls="srow"),
                         ln(sub, cls="s"), cls="item"))
    body = box(ln("Quick settings", cls="h"), *items, cls="list", panel="list")
    bg, fg, sub, line = ("#202124", "#e8eaed", "#9aa0a6", "#3c4043") if dark else \
        ("#ffffff", "#202124", "#5f6368", "#e8eaed")
    css = TOGGLE_CSS + f"""
    body {{ background: {bg}; color: {fg}; font-size: 14px; }}
    .list {{ padding: 14px 20px; width: 460px; }}
    .h {{ font-size: 18px; font-weight: bold; margin-bottom: 8px; }}
    .item {{ padding: 8px 0; border-bottom: 1px solid {line}; }}
    .s {{ color: {sub}; font-size: 12px; margin-top: 2px; }}
    """
    return case("settings-switches" + ("" if dark else "-light"), (500, 440), "DejaVu Sans",
                "Settings list: rows with a title, a switch on the right and a grey description",
                "light text on dark grey; blue and grey switches" if dark else
                "dark text on white; blue and grey switches", body, css)


# --------------------------------------------------------------------------- sizes

def mixed_sizes():
    body = box(
        H('<div class="ln lead"><span class="cap">O</span><span class="rest">range, the new black!</span></div>'),
        ln("Autumn colours for every room in the house", cls="sub"),
        ln("What is in the box", cls="h2"),
        *[ln("\u2022 " + t, cls="li")
          for t in ["Two cushions, 45 x 45 cm", "One throw, 130 x 170 cm", "A care card"]],
        ln("Small print: prices include VAT at 20%.", cls="small"),
        cls="page", panel="page")
    css = """
    body { background: #fff7ed; color: #431407; font-size: 14px; }
    .page { padding: 16px 24px; }
    .lead { display: flex; align-items: baseline; }
    .cap { font-size: 54px; font-weight: bold; color: #fdba74; line-height: 56px; }
    .rest { font-size: 26px; font-weight: bold; }
    .sub { font-size: 16px; color: #7c2d12; margin: 2px 0 12px; }
    .h2 { font-size: 18px; font-weight: bold; margin-bottom: 6px; }
    .li { line-height: 22px; margin-left: 14px; }
    .small { font-size: 11px; color: #9a3412; margin-top: 12px; }
    """
    return case("mixed-sizes", (560, 280), "DejaVu Sans",
                "Product page: a large pale first letter, a heading, a list, 11 px small print",
                "dark brown on a peach tint; pale orange initial", body, css)


# --------------------------------------------------------------------------- code

CODE = [
    "import json",
    "from pathlib import Path",
    "",
    "def load(path: Path) -> dict:",
    "    with path.open() as f:",
    "        return json.load(f)",
    "",
    "def save(path: Path, data: dict) -> None:",
    "    path.write_text(json.dumps(data, indent=2))",
]


def code_pane(lines, first=1, cls="pane"):
    rows = []
    for k, text in enumerate(lines):
        number = span(str(first + k), cls="num")
        if text:
            rows.append(ln(number, H(f'<span class="pre">{esc(text)}</span>'), cls="cl"))
        else:
            rows.append(ln(number, cls="cl"))
    return rows


def dense_4k():
    left = [f"{'    ' * (k % 3)}value_{k:03d} = compute(row[{k}], scale={k % 7}.5)" for k in range(96)]
    right = [f"{'  ' * (k % 4)}case {k}: return lookup(\"key-{k:03d}\", {k * 3});" for k in range(96)]
    body = (box(*code_pane(left), cls="pane", panel="left")
            + box(*code_pane(right, 201), cls="pane", panel="right"))
    css = """
    body { display: flex; background: #1e1e1e; color: #d4d4d4; font-family: 'DejaVu Sans Mono'; font-size: 14px; }
    .pane { width: 1920px; padding: 8px 0; }
    .pane + .pane { border-left: 1px solid #444444; }
    .cl { gap: 0; line-height: 22px; }
    .num { width: 48px; text-align: right; color: #858585; margin-right: 28px; flex: none; }
    """
    return case("dense-4k", (3840, 2160), "DejaVu Sans Mono",
                "Two code panes side by side on a 4K screen, 96 lines each, line numbers",
                "light grey on dark grey; grey line numbers", body, css)


# --------------------------------------------------------------------------- crops

def crop_lines():
    """A crop whose top and bottom edges cut through lines of a page."""
    para = ["The recogniser reads what lies inside the selection.",
            "A line that the edge cuts through shows only the upper",
            "or lower half of its letters, which read as nonsense.",
            "Such lines are left out unless every word reads well."]
    body = box(ln("Cut off at the top of the selection", cls="t cut"),
               *[ln(t, cls="t") for t in para],
               ln("Cut off at the bottom of the selection", cls="t cut"),
               cls="page", panel="page")
    css = """
    body { background: #ffffff; color: #1f2328; font-size: 15px; }
    .page { padding: 20px 16px; }
    .t { line-height: 22px; }
    """
    c = case("crop-lines", (520, 200), "Liberation Sans",
             "Crop of a paragraph whose top and bottom edges cut through a line each",
             "dark text on white", body, css)
    c.crop = (0, 31, 520, 110)  # halfway through the first line's letters, and the last's
    return c


def crop_columns():
    """A crop of a table whose left edge cuts through its first column."""
    rows = [("Invoice", "Customer", "Amount"), ("INV-0042", "Acme Supplies", "1,284.50"),
            ("INV-0043", "Northwind", "312.00"), ("INV-0044", "Contoso", "86.10")]
    body = box(ln("Open invoices", cls="h cut"),
               *[H('<div class="ln r3">' + "".join(f"<span>{esc(c)}</span>" for c in r) + "</div>")
                 for r in rows],
               ln("Showing 3 of 3", cls="foot cut"),
               cls="page", panel="page")
    css = """
    body { background: #f6f8fa; color: #24292f; font-size: 13px; }
    .page { padding: 20px 14px; }
    .h { font-weight: bold; line-height: 22px; }
    .r3 { display: grid; grid-template-columns: 120px 170px 100px; line-height: 24px; }
    .foot { line-height: 22px; color: #57606a; }
    """
    c = case("crop-table", (420, 200), "DejaVu Sans",
             "Crop of a table whose top and bottom edges cut through the lines above and below it",
             "dark text on a pale grey tint", body, css)
    c.crop = (0, 32, 420, 109)
    return c


def terminal_wide():
    out = [("$ ", "ls -la"), ("", "drwxr-xr-x   5 dev   dev    4096   May 14   09:12   ."),
           ("", "-rw-r--r--   1 dev   dev    1820   May 14   09:10   Makefile"),
           ("", "-rw-r--r--   1 dev   dev     412   May 13   17:02   README.md"),
           ("$ ", "git log --oneline -3"), ("", "a41c9e2 Round VAT half up per line"),
           ("", "77d03b1 Add reverse charge for EU customers"), ("", "0b9f5aa Start the ledger API"),
           ("$ ", "echo done")]
    lines = [ln(H(f'<span class="pre">{esc(p + t)}</span>'), cls="tl") for p, t in out]
    css = """
    body { background: #300a24; color: #ffffff; font-family: 'DejaVu Sans Mono'; font-size: 13px; }
    .term { padding: 10px 12px; }
    .tl { line-height: 19px; }
    """
    return case("terminal-wide", (640, 200), "DejaVu Sans Mono",
                "Terminal: ls -la columns, git log, a prompt",
                "white on aubergine", box(*lines, cls="term", panel="term"), css)


def editor_numbers():
    body = box(*code_pane(CODE), cls="pane", panel="code")
    css = """
    body { background: #ffffff; color: #24292e; font-family: 'DejaVu Sans Mono'; font-size: 12px; }
    .pane { padding: 8px 0; }
    .cl { gap: 0; line-height: 18px; }
    .num { width: 30px; text-align: right; color: #959da5; margin-right: 22px; flex: none; }
    """
    return case("editor-numbers", (560, 190), "DejaVu Sans Mono",
                "Editor: Python with line numbers, empty lines keeping their number",
                "dark text on white; grey line numbers", body, css)


def all_cases():
    basic = [mail_header(), article_columns(), spreadsheet(), plain_table(), form_columns(),
             settings_switches(), mixed_sizes(), editor_numbers(), terminal_wide(),
             crop_lines(), crop_columns()]
    variants = [article_columns("article-columns-dark", "Liberation Sans", 13, dark=True),
                plain_table("plain-table-dark", dark=True), settings_switches(dark=False)]
    doubled = [at_200(c) for c in (mail_header(), spreadsheet(), settings_switches(),
                                   article_columns())]
    return basic + variants + doubled + [dense_4k()]
