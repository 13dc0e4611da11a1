"""The screens of the OCR corpus.

Each case is an ordinary application screen written as HTML. Text goes in through the
helpers below: ln() makes one truth line, and every string passed to it is one piece of
that line, rendered as its own span (pieces are joined by a single space in the truth, so
the row must show a visible gap between them). Markup wrapped in H() is kept as written.
"""

import html
import re

from corpus import Case


class H(str):
    """Markup kept as written."""


def esc(text):
    return html.escape(text, quote=False)


def attrs(cls="", style="", panel=None):
    out = f' class="{cls}"' if cls else ""
    out += f' style="{style}"' if style else ""
    out += f' data-panel="{panel}"' if panel else ""
    return out


def span(text, cls="", style=""):
    return H(f"<span{attrs(cls, style)}>{esc(text)}</span>")


def piece(p):
    return p if isinstance(p, H) else span(p)


def ln(*pieces, cls="", style="", tag="div"):
    """One truth line; with more than one piece it is a flex row with a gap."""
    classes = "ln" + (" row" if len(pieces) > 1 else "") + (" " + cls if cls else "")
    return H(f"<{tag}{attrs(classes, style)}>" + "".join(piece(p) for p in pieces) + f"</{tag}>")


def box(*children, cls="", style="", panel=None, tag="div"):
    return H(f"<{tag}{attrs(cls, style, panel)}>" + "".join(children) + f"</{tag}>")


GROW = H('<span class="grow"></span>')
TOGGLE_ON = H('<span class="toggle on"><i></i></span>')
TOGGLE_OFF = H('<span class="toggle"><i></i></span>')


def table(head, rows, cls="", align="", row_cls=None):
    """A table; every row (the head too) is one truth line. align holds l, r or c per column."""
    def cells(tag, row):
        out = []
        for i, cell in enumerate(row):
            a = {"l": "", "r": "r", "c": "c"}[align[i] if i < len(align) else "l"]
            content = "" if cell is None else (cell if isinstance(cell, H) else esc(cell))
            out.append(f"<{tag}{attrs(a)}>{content}</{tag}>")
        return "".join(out)
    markup = [f"<table{attrs(cls)}>"]
    if head:
        markup.append(f'<thead><tr class="ln">{cells("th", head)}</tr></thead>')
    markup.append("<tbody>")
    for i, row in enumerate(rows):
        extra = (" " + row_cls(i)) if row_cls and row_cls(i) else ""
        markup.append(f'<tr class="ln{extra}">{cells("td", row)}</tr>')
    markup.append("</tbody></table>")
    return H("".join(markup))


COMMON = """
.row { display: flex; align-items: center; gap: 1.6em; }
.split { justify-content: space-between; }
.grow { flex: 1; }
.r { text-align: right; }
.c { text-align: center; }
.b { font-weight: bold; }
.btn { display: inline-block; padding: 6px 14px; border-radius: 4px; border: 1px solid transparent; }
.pill { display: inline-block; padding: 1px 8px; border-radius: 10px; }
"""


def case(name, size, font, about, colours, body, css=""):
    return Case(name, size, font, about, colours, body, COMMON + css)


# --------------------------------------------------------------------------- settings

def settings():
    nav = ["Overview", "Invoices", "Customers", "Reports", "Settings", "Integrations",
           "Billing", "Help centre"]
    sidebar = box(
        ln("Ledgerly", cls="brand"),
        ln("Workspace: Northwind Traders", cls="ws"),
        *[ln(item, cls="nav" + (" on" if item == "Settings" else "")) for item in nav],
        box(ln("Signed in as", cls="small"), ln("renee.dubois@northwind.io", cls="small"),
            ln("Version 4.12.3", cls="small"), cls="foot"),
        cls="side", panel="sidebar")

    def field(label, value, hint=None):
        rows = [ln(span(label, cls="label"), span(value, cls="input"), cls="field")]
        if hint:
            rows.append(ln(hint, cls="hint"))
        return "".join(rows)

    main = box(
        ln("Settings", cls="title"),
        ln("General", "Notifications", "Security", "API keys", "Members", cls="tabs"),
        ln("Profile", cls="h"),
        field("Display name", "Renée Dubois"),
        field("E-mail address", "renee.dubois@northwind.io"),
        field("Time zone", "(UTC+01:00) Madrid"),
        field("Date format", "DD/MM/YYYY", "Used on invoices and reports, e.g. 14/05/2024 09:30"),
        ln("Notifications", cls="h"),
        ln(TOGGLE_ON, "E-mail me when an invoice is paid", cls="opt"),
        ln(TOGGLE_OFF, "Weekly summary every Monday at 08:00", cls="opt"),
        ln(TOGGLE_ON, "Warn me 3 days before a payment is due", cls="opt"),
        ln("Connected accounts", cls="h"),
        ln(span("Stripe", cls="acct"), span("acct_1N4xQ2Lk8", cls="code"),
           span("Connected", cls="pill ok"), GROW, span("Disconnect", cls="btn plain"), cls="conn"),
        ln(span("PayPal", cls="acct"), span("not linked", cls="code"),
           span("Not connected", cls="pill off"), GROW, span("Connect", cls="btn blue"), cls="conn"),
        ln(span("Reset to defaults", cls="btn disabled"), GROW, span("Cancel", cls="btn plain"),
           span("Save changes", cls="btn blue"), cls="actions"),
        cls="main", panel="page")
    css = """
    body { display: flex; background: #ffffff; color: #1d2433; font-size: 14px; }
    .side { width: 230px; background: #1f2430; color: #c9d1e0; font-size: 13px; padding: 18px 0; position: relative; }
    .brand { color: #ffffff; font-size: 16px; font-weight: bold; padding: 0 20px; }
    .ws { font-size: 12px; color: #8d97ab; padding: 4px 20px 18px; }
    .nav { padding: 8px 20px; }
    .nav.on { background: #2f3850; color: #ffffff; border-left: 3px solid #4c8dff; padding-left: 17px; }
    .foot { position: absolute; bottom: 16px; left: 0; }
    .small { font-size: 12px; color: #8d97ab; padding: 2px 20px; }
    .main { flex: 1; padding: 22px 36px; }
    .title { font-size: 20px; font-weight: bold; }
    .tabs { gap: max(26px, 1.6em); border-bottom: 1px solid #dfe3ea; padding: 14px 0 9px; color: #5a6478; }
    .tabs span:first-child { color: #1d5fd6; }
    .h { font-size: 16px; font-weight: bold; margin: 18px 0 8px; }
    .field { gap: 0; margin: 5px 0; }
    .label { width: 170px; color: #4a5366; }
    .input { width: 320px; border: 1px solid #c9cfda; border-radius: 4px; padding: 5px 9px; background: #ffffff; }
    .hint { font-size: 12px; color: #6b7385; margin: 0 0 4px 170px; }
    .opt { margin: 7px 0; gap: max(12px, 1.6em); }
    .toggle { display: inline-block; width: 30px; height: 16px; border-radius: 8px; background: #c3c9d4; position: relative; }
    .toggle.on { background: #2f8f5b; }
    .toggle i { position: absolute; top: 2px; left: 2px; width: 12px; height: 12px; border-radius: 6px; background: #ffffff; }
    .toggle.on i { left: 16px; }
    .conn { margin: 6px 0; padding: 6px 10px; border: 1px solid #e3e6ec; border-radius: 6px; width: 600px; gap: max(14px, 1.6em); }
    .acct { width: 70px; font-weight: bold; }
    .code { color: #5a6478; width: 120px; }
    .pill { font-size: 12px; }
    .ok { background: #dcf3e6; color: #1e6b43; }
    .off { background: #eceef2; color: #5a6478; }
    .btn.blue { background: #1d5fd6; color: #ffffff; }
    .btn.plain { border-color: #c9cfda; color: #1d2433; background: #ffffff; }
    .btn.disabled { background: #e9ebef; color: #9aa1ad; }
    .actions { width: 600px; margin-top: 22px; }
    """
    return case("settings", (1000, 700), "DejaVu Sans",
                "Settings page: dark sidebar, tabs, labelled fields, toggles, account rows with badges, buttons",
                "dark navy sidebar beside a white page; blue and disabled grey buttons; green and grey pills",
                sidebar + main, css)


# --------------------------------------------------------------------------- inbox

def inbox():
    top = box(ln(span("Mail", cls="brand"), span("Search mail", cls="search"), GROW,
                 span("Ingrid Müller", cls="user"), cls="topline"),
              cls="top", panel="top")
    folders = [("Inbox", "12"), ("Starred", ""), ("Snoozed", ""), ("Sent", ""),
               ("Drafts", "3"), ("Spam", "41"), ("Trash", "")]
    side = box(
        ln(span("Compose", cls="btn blue")),
        *[ln(name, count, cls="folder split" + (" on" if name == "Inbox" else "")) if count
          else ln(name, cls="folder") for name, count in folders],
        ln("Labels", cls="group"),
        ln("Clients", cls="folder"), ln("Finance", cls="folder"), ln("Travel", cls="folder"),
        cls="side", panel="folders")
    messages = [
        ("Acme Supplies Billing", "09:41", "Invoice INV-2024-0042 is ready", "Amount due $1,284.50, payable by 28 May", True),
        ("Tomasz Nowak", "08:17", "Re: Q2 budget review", "Can we move the call to Thursday 16:00?", True),
        ("CI Bot", "07:55", "Pipeline #48213 failed for main", "Job test:unit failed after 4m 12s", False),
        ("Hannah Becker", "Yesterday", "Photos from the offsite", "I uploaded 86 photos to the shared drive", False),
        ("Deutsche Bahn", "Yesterday", "Your booking ICE 578, 21 May", "Berlin Hbf 07:34 to Köln Hbf 11:56", False),
        ("Priya Natarajan", "13 May", "Draft: pricing page copy v3", "Attached the new copy, 2 comments inline", False),
        ("noreply@status.io", "12 May", "Scheduled maintenance on 18 May", "Window 02:00-04:00 UTC, no action needed", False),
        ("Marco Rossi", "11 May", "Lunch next week?", "Any day but Wednesday works for me", False),
    ]
    items = []
    for sender, when, subject, snippet, unread in messages:
        items.append(box(ln(span(sender, cls="b" if unread else ""), span(when, cls="when"), cls="split"),
                         ln(subject, cls="subject" + (" b" if unread else "")),
                         ln(snippet, cls="snippet"),
                         cls="msg" + (" sel" if sender.startswith("Acme") else "")))
    middle = box(ln(span("Inbox", cls="b"), span("1-25 of 1,482", cls="count"), cls="split listhead"),
                 *items, cls="list", panel="list")
    body_lines = ["Hi Ingrid,", "", "your invoice INV-2024-0042 for order PO-88213 is ready.",
                  "Amount due: $1,284.50 (incl. 8.5% sales tax)", "Due date: 28 May 2024",
                  "", "Pay online: https://pay.acme-supplies.com/i/7KQ2", "",
                  "Questions? Reply to this e-mail or call +1 (555) 014-2290.", "",
                  "Thanks,", "Acme Supplies Billing"]
    reading = box(
        ln("Invoice INV-2024-0042 is ready", cls="rsubject"),
        ln(span("From:", cls="k"), "Acme Supplies Billing <billing@acme-supplies.com>", cls="meta"),
        ln(span("To:", cls="k"), "ingrid.mueller@example.org", cls="meta"),
        ln(span("Date:", cls="k"), "Tue, 14 May 2024 at 09:41", cls="meta"),
        H('<div class="rule"></div>'),
        *[ln(t, cls="para") if t else H('<div class="gap"></div>') for t in body_lines],
        ln(span("Reply", cls="btn plain"), span("Forward", cls="btn plain"),
           span("Archive", cls="btn plain"), cls="actions"),
        cls="read", panel="reading")
    css = """
    body { background: #ffffff; color: #202124; font-size: 13px; }
    .top { height: 52px; background: #0b57a4; color: #ffffff; padding: 0 18px; display: flex; align-items: center; }
    .topline { width: 100%; gap: max(24px, 1.6em); }
    .brand { font-size: 16px; font-weight: bold; width: 170px; }
    .search { background: #e8eef6; color: #5f6b7a; border-radius: 6px; padding: 7px 12px; width: 420px; font-size: 14px; }
    .wrap { display: flex; height: 628px; }
    .side { width: 200px; background: #f1f3f6; padding: 14px 10px; border-right: 1px solid #d7dce3; }
    .btn.blue { background: #0b57a4; color: #ffffff; margin: 0 0 12px 6px; padding: 8px 20px; }
    .folder { padding: 6px 10px; border-radius: 4px; }
    .folder.on { background: #d3e3fd; font-weight: bold; }
    .group { font-size: 12px; color: #5f6b7a; padding: 14px 10px 4px; }
    .list { width: 400px; border-right: 1px solid #d7dce3; }
    .listhead { padding: 10px 14px; border-bottom: 1px solid #e3e6ea; font-size: 13px; }
    .count { color: #5f6b7a; font-size: 12px; }
    .msg { padding: 7px 14px; border-bottom: 1px solid #eceef1; }
    .msg.sel { background: #eaf1fb; }
    .when { font-size: 12px; color: #5f6b7a; }
    .subject { margin-top: 2px; }
    .snippet { font-size: 12px; color: #5f6b7a; margin-top: 2px; }
    .read { flex: 1; padding: 16px 22px; font-size: 14px; }
    .rsubject { font-size: 16px; font-weight: bold; margin-bottom: 10px; }
    .meta { font-size: 13px; margin: 3px 0; gap: max(6px, 1.6em); color: #3c4043; }
    .k { color: #5f6b7a; }
    .rule { border-top: 1px solid #e3e6ea; margin: 10px 0 12px; }
    .para { margin: 2px 0; line-height: 20px; }
    .gap { height: 12px; }
    .actions { margin-top: 22px; }
    .btn.plain { border-color: #c4c9d0; color: #202124; }
    """
    return case("inbox", (1060, 680), "Liberation Sans",
                "Mail client: top bar with search, folder list, message list, reading pane",
                "blue top bar, light grey folder panel, white list and reading pane; selected row tinted",
                top + box(side, middle, reading, cls="wrap"), css)


# --------------------------------------------------------------------------- invoice

def invoice():
    items = [
        ("Oak desk, 140 x 70 cm", "2", "£349.00", "20%", "£698.00"),
        ("Ergonomic chair, grey", "4", "£189.50", "20%", "£758.00"),
        ("Monitor arm, dual", "4", "£64.90", "20%", "£259.60"),
        ("Cable tray kit", "6", "£18.75", "20%", "£112.50"),
        ("Desk lamp LED 7W", "4", "£42.00", "20%", "£168.00"),
        ("Assembly and delivery", "1", "£150.40", "20%", "£150.40"),
    ]
    body = box(
        ln(span("Harbour & Finch Ltd", cls="company"), span("INVOICE", cls="doc"), cls="split"),
        ln("12 Wharf Street, Bristol BS1 4RN, United Kingdom", cls="addr"),
        ln("VAT reg. GB 294 7718 06 - Company no. 08812345", cls="addr"),
        H('<div class="rule"></div>'),
        table(None, [["Invoice no.", "INV-2024-0042", "Issue date", "14/05/2024"],
                     ["Order ref.", "PO-88213", "Due date", "13/06/2024"],
                     ["Account", "ACC-00917", "Terms", "Net 30"]], cls="meta"),
        ln("Bill to", cls="h"),
        ln("Northwind Traders GmbH", cls="b"),
        ln("Attn. Jürgen Weber, Accounts Payable"),
        ln("Friedrichstrasse 118, 10117 Berlin, Germany"),
        ln("ap@northwind-traders.de"),
        table(["Description", "Qty", "Unit price", "VAT", "Amount"], items, cls="items", align="lrrrr"),
        table(None, [["Subtotal", "£2,146.50"], ["VAT (20%)", "£429.30"], ["Shipping", "£25.00"]],
              cls="totals", align="lr"),
        table(None, [["Total due", "£2,600.80"]], cls="totals grand", align="lr"),
        ln("Payment details", cls="h"),
        ln("Bank transfer to Harbour & Finch Ltd, Sort code 20-45-77, Account 53018822", cls="small"),
        ln("IBAN GB29 NWBK 6016 1331 9268 19 - BIC NWBKGB2L - Reference INV-2024-0042", cls="small"),
        ln("Questions? accounts@harbourfinch.co.uk or +44 117 496 0321", cls="small"),
        ln(span("Thank you for your business."), span("Page 1 of 1"), cls="split foot"),
        cls="paper")
    css = """
    body { background: #ffffff; color: #222222; font-size: 14px; }
    .paper { padding: 26px 44px; }
    .company { font-size: 20px; font-weight: bold; color: #1b3a5c; }
    .doc { font-size: 20px; font-weight: bold; color: #7a8794; }
    .addr { font-size: 12px; color: #555555; margin-top: 3px; }
    .rule { border-top: 2px solid #1b3a5c; margin: 12px 0 10px; }
    .meta td { padding: 2px 24px 2px 0; }
    .meta td:nth-child(odd) { color: #666666; }
    .h { font-size: 16px; font-weight: bold; color: #1b3a5c; margin: 12px 0 4px; }
    .ln { line-height: 19px; }
    .items { width: 100%; margin-top: 14px; }
    .items th, .items td { border: 1px solid #b9c2cc; padding: 5px 10px; }
    .items th { background: #eef2f6; text-align: left; }
    .items th.r { text-align: right; }
    .totals { margin: 6px 0 0 auto; width: 300px; }
    .totals td { padding: 3px 10px; }
    .grand td { font-size: 16px; font-weight: bold; border-top: 2px solid #1b3a5c; padding-top: 6px; }
    .small { font-size: 12px; color: #444444; }
    .foot { margin-top: 14px; font-size: 12px; color: #777777; border-top: 1px solid #dddddd; padding-top: 8px; }
    """
    return case("invoice", (900, 780), "Liberation Sans",
                "Invoice: header, meta grid, bordered items table, totals in pounds, payment details",
                "dark text on white; navy headings; light grey table head",
                body, css)


# --------------------------------------------------------------------------- dashboard (dark)

def dashboard_dark():
    top = box(ln(span("Acme Analytics", cls="brand"), span("Dashboard", cls="on"), "Reports",
                 "Customers", "Settings", GROW, span("Last 30 days", cls="range"), cls="nav"),
              cls="top", panel="top")
    orders = [
        ("ORD-10482", "Nadia Petrov", "14 May 2024", "$1,240.00", "Paid"),
        ("ORD-10481", "Liam O'Connor", "14 May 2024", "$86.50", "Pending"),
        ("ORD-10480", "Chen Wei", "13 May 2024", "$412.99", "Paid"),
        ("ORD-10479", "Sofia Marino", "13 May 2024", "$59.00", "Refunded"),
        ("ORD-10478", "Kwame Mensah", "12 May 2024", "$2,015.75", "Paid"),
        ("ORD-10477", "Emma Johansson", "12 May 2024", "$129.90", "Failed"),
        ("ORD-10476", "Diego Alvarez", "11 May 2024", "$740.20", "Paid"),
        ("ORD-10475", "Aiko Tanaka", "11 May 2024", "$33.10", "Pending"),
        ("ORD-10474", "Olivia Smith", "10 May 2024", "$318.45", "Paid"),
    ]
    status = {"Paid": "ok", "Pending": "warn", "Refunded": "muted", "Failed": "bad"}
    rows = [[o, c, d, a, H(f'<span class="pill {status[s]}">{s}</span>')] for o, c, d, a, s in orders]

    def tile(label, value, delta, good):
        return box(span(label, cls="tl"), span(value, cls="tv"),
                   span(delta, cls="up" if good else "down"), cls="tile")
    page = box(
        ln(span("Sales overview", cls="title"), GROW, span("Export", cls="btn ghost"),
           span("New report", cls="btn blue"), cls="head"),
        ln("Updated 15 May 2024, 08:15 UTC - all amounts in USD", cls="sub"),
        H('<div class="ln tiles">' + tile("Revenue", "$84,210.55", "+12.4%", True)
          + tile("Orders", "1,284", "+3.1%", True) + tile("Avg. order", "$65.58", "-2.7%", False)
          + tile("Refund rate", "1.9%", "+0.4%", False) + "</div>"),
        ln(span("Recent orders", cls="h"), span("View all orders", cls="link"), cls="split sect"),
        table(["Order", "Customer", "Date", "Amount", "Status"], rows, cls="grid", align="lllrl"),
        cls="page", panel="page")
    status_bar = box(ln("Data source: warehouse-eu-1", "Last sync 08:15:42", "Rows 48,213",
                        GROW, "Build 2024.05.3", cls="sbar"), cls="status", panel="status")
    css = """
    body { background: #0d1117; color: #c9d1d9; font-size: 13px; position: relative; }
    .top { background: #161b22; border-bottom: 1px solid #30363d; padding: 12px 22px; }
    .nav { gap: max(22px, 1.6em); color: #8b949e; }
    .brand { color: #f0f6fc; font-weight: bold; font-size: 14px; margin-right: 12px; }
    .nav .on { color: #f0f6fc; }
    .range { border: 1px solid #30363d; border-radius: 6px; padding: 4px 10px; color: #c9d1d9; }
    .page { padding: 16px 22px; }
    .title { font-size: 18px; font-weight: bold; color: #f0f6fc; }
    .btn { font-size: 13px; padding: 5px 12px; }
    .btn.ghost { border-color: #30363d; color: #c9d1d9; }
    .btn.blue { background: #1f6feb; color: #ffffff; }
    .sub { font-size: 12px; color: #8b949e; margin-top: 4px; }
    .tiles { display: flex; gap: max(14px, 1.6em); margin: 16px 0; }
    .tile { flex: 1; display: flex; align-items: center; gap: max(10px, 1.6em); background: #161b22;
            border: 1px solid #30363d; border-radius: 8px; padding: 14px; }
    .tl { color: #8b949e; }
    .tv { color: #f0f6fc; font-weight: bold; font-size: 14px; }
    .up { color: #3fb950; font-size: 12px; }
    .down { color: #f85149; font-size: 12px; }
    .sect { margin-bottom: 8px; }
    .h { font-size: 14px; font-weight: bold; color: #f0f6fc; }
    .link { color: #58a6ff; font-size: 12px; }
    .grid { width: 100%; }
    .grid th { text-align: left; color: #8b949e; font-weight: normal; font-size: 12px; padding: 6px 12px;
               border-bottom: 1px solid #30363d; }
    .grid th.r { text-align: right; }
    .grid td { padding: 6px 12px; }
    .grid tbody tr:nth-child(odd) { background: #161b22; }
    .pill { font-size: 12px; }
    .ok { background: #12361f; color: #56d364; }
    .warn { background: #3b2e0a; color: #e3b341; }
    .muted { background: #262c36; color: #8b949e; }
    .bad { background: #3d1114; color: #ff7b72; }
    .status { position: absolute; bottom: 0; left: 0; right: 0; background: #161b22;
              border-top: 1px solid #30363d; padding: 6px 22px; font-size: 12px; color: #8b949e; }
    .sbar { gap: max(24px, 1.6em); }
    """
    return case("dashboard-dark", (1080, 600), "DejaVu Sans",
                "Dark dashboard: nav bar, stat tiles, borderless zebra table with status pills, status bar",
                "light text on near-black; coloured pills (green, amber, grey, red) on dark",
                top + page + status_bar, css)


# --------------------------------------------------------------------------- file manager

def file_manager():
    top = box(ln(span("Back", cls="tb"), span("Forward", cls="tb"), span("Up", cls="tb"),
                 span("Home / Projects / harbour-site / assets", cls="path"),
                 GROW, span("Search files", cls="search"), cls="bar"),
              cls="top", panel="top")
    places = box(
        ln("Places", cls="group"),
        *[ln(p, cls="place" + (" on" if p == "Projects" else "")) for p in
          ["Home", "Desktop", "Documents", "Downloads", "Projects", "Pictures", "Music", "Trash"]],
        ln("Devices", cls="group"),
        ln("System (468 GB)", cls="place"), ln("Backup drive", cls="place"),
        ln("Network", cls="group"),
        ln("nas.local", cls="place"), ln("sftp://deploy@10.0.4.12", cls="place"),
        cls="side", panel="places")
    files = [
        ("fonts", "4 items", "Folder", "02/05/2024 11:20"),
        ("icons", "38 items", "Folder", "13/05/2024 17:45"),
        ("logo-dark.svg", "14.2 kB", "SVG image", "12/05/2024 16:03"),
        ("logo-light.svg", "14.1 kB", "SVG image", "12/05/2024 16:03"),
        ("hero-2400w.jpg", "1.8 MB", "JPEG image", "09/05/2024 10:12"),
        ("hero-1200w.jpg", "612.4 kB", "JPEG image", "09/05/2024 10:12"),
        ("team-photo.png", "2.3 MB", "PNG image", "28/04/2024 14:51"),
        ("brochure_v7_final.pdf", "4.6 MB", "PDF document", "15/05/2024 08:02"),
        ("price-list-2024.xlsx", "88.0 kB", "Spreadsheet", "14/05/2024 18:30"),
        ("styles.min.css", "23.7 kB", "CSS stylesheet", "14/05/2024 09:58"),
        ("app.bundle.js", "341.9 kB", "JavaScript", "14/05/2024 09:58"),
        ("app.bundle.js.map", "1.2 MB", "Source map", "14/05/2024 09:58"),
        ("favicon.ico", "15.4 kB", "Icon", "02/01/2024 12:00"),
        ("robots.txt", "67 bytes", "Plain text", "02/01/2024 12:00"),
        ("sitemap.xml", "9.3 kB", "XML document", "13/05/2024 22:15"),
        ("CHANGELOG.md", "5.1 kB", "Markdown", "15/05/2024 07:40"),
        ("README.md", "2.0 kB", "Markdown", "03/03/2024 09:05"),
    ]
    selected = {"hero-2400w.jpg", "team-photo.png"}
    main = box(table(["Name", "Size", "Type", "Modified"], [list(f) for f in files], cls="files",
                     align="lrll", row_cls=lambda i: "sel" if files[i][0] in selected else ""),
               cls="main", panel="files")
    status = box(ln("17 items, 2 selected (4.1 MB)", GROW, "Free space: 41.7 GB", cls="sbar"),
                 cls="status", panel="status")
    css = """
    body { background: #ffffff; color: #2e3436; font-size: 12px; position: relative; }
    .top { background: #ebebeb; border-bottom: 1px solid #c8c8c8; padding: 8px 12px; }
    .bar { gap: max(6px, 1.6em); }
    .tb { border: 1px solid #b8b8b8; border-radius: 4px; padding: 4px 10px; background: #f7f7f7; }
    .path { margin-left: 12px; }
    .search { border: 1px solid #c0c0c0; border-radius: 4px; background: #ffffff; color: #8a8f93; padding: 4px 10px; width: 220px; }
    .wrap { display: flex; height: 570px; }
    .side { width: 190px; background: #f3f3f3; border-right: 1px solid #d0d0d0; padding: 8px 0; }
    .group { font-weight: bold; color: #5c6166; padding: 8px 14px 3px; }
    .place { padding: 4px 22px; }
    .place.on { background: #d6e4f5; }
    .main { flex: 1; }
    .files { width: 100%; }
    .files th { text-align: left; font-weight: normal; color: #555a5e; border-bottom: 1px solid #d0d0d0;
                padding: 5px 12px; background: #fafafa; }
    .files th.r { text-align: right; }
    .files td { padding: 4px 12px; }
    .files tbody tr:nth-child(even) { background: #f4f6f8; }
    .files tr.sel { background: #3584e4 !important; color: #ffffff; }
    .status { position: absolute; left: 0; right: 0; bottom: 0; background: #ebebeb;
              border-top: 1px solid #c8c8c8; padding: 5px 12px; }
    """
    return case("file-manager", (980, 640), "DejaVu Sans",
                "File manager: toolbar with path, places sidebar, zebra file list with selection, status bar",
                "dark text on light grey and white; selected rows white on blue",
                top + box(places, main, cls="wrap") + status, css)


# --------------------------------------------------------------------------- code

TOKENS = {
    "python": [("c", r"#.*"), ("s", r'"[^"]*"|\'[^\']*\''),
               ("k", r"\b(?:def|return|if|else|for|in|from|import|class|None|True|False|and|or|not)\b"),
               ("f", r"(?<=def )\w+"), ("n", r"\b\d+(?:\.\d+)?\b")],
    "yaml": [("c", r"#.*"), ("s", r'"[^"]*"'), ("k", r"^\s*[\w.-]+(?=:)"), ("n", r"\b\d+s?\b")],
    "json": [("k", r'"[^"]*"(?=\s*:)'), ("s", r'"[^"]*"'), ("n", r"-?\b\d+(?:\.\d+)?\b"),
             ("f", r"\b(?:true|false|null)\b")],
}


def code(line, lang):
    """One line of code as a single run of coloured tokens (classes c, s, k, f, n)."""
    pattern = "|".join(f"(?P<{name}{i}>{rx})" for i, (name, rx) in enumerate(TOKENS[lang]))
    out, at = [], 0
    for m in re.finditer(pattern, line):
        out.append(esc(line[at:m.start()]))
        out.append(f'<span class="{m.lastgroup[0]}">{esc(m.group())}</span>')
        at = m.end()
    out.append(esc(line[at:]))
    return H('<span class="pre">' + "".join(out) + "</span>")


def numbered(source, lang):
    return [ln(span(str(i), cls="num"), code(text, lang), cls="cl") if text.strip()
            else ln(span(str(i), cls="num"), cls="cl")
            for i, text in enumerate(source.strip("\n").split("\n"), 1)]


INVOICE_PY = '''
from decimal import Decimal, ROUND_HALF_UP

from .models import Invoice, LineItem

VAT_RATES = {"standard": Decimal("0.20"), "reduced": Decimal("0.05")}
CENT = Decimal("0.01")


def line_total(item: LineItem) -> Decimal:
    """Net amount of one line, rounded to the cent."""
    net = item.unit_price * item.quantity
    return net.quantize(CENT, rounding=ROUND_HALF_UP)


def invoice_totals(invoice: Invoice) -> dict:
    subtotal = sum((line_total(i) for i in invoice.items), Decimal(0))
    rate = VAT_RATES.get(invoice.vat_band, Decimal(0))
    vat = (subtotal * rate).quantize(CENT, rounding=ROUND_HALF_UP)
    if invoice.reverse_charge:
        # EU B2B: the customer accounts for VAT
        vat = Decimal(0)
    return {
        "subtotal": subtotal,
        "vat": vat,
        "total": subtotal + vat,
        "currency": invoice.currency or "EUR",
    }
'''


def code_editor():
    tree = [(0, "LEDGER-API", "dir"), (1, "src", "dir"), (2, "billing", "dir"),
            (3, "__init__.py", ""), (3, "invoice.py", "on"), (3, "tax.py", ""),
            (2, "api", "dir"), (3, "routes.py", ""), (3, "schemas.py", ""),
            (1, "tests", "dir"), (2, "test_invoice.py", ""), (2, "test_tax.py", ""),
            (1, ".gitignore", ""), (1, "pyproject.toml", ""), (1, "README.md", "")]
    side = box(ln("EXPLORER", cls="sidehead"),
               *[ln(name, cls="node " + kind, style=f"padding-left: {14 + depth * 14}px")
                 for depth, name, kind in tree],
               ln("OUTLINE", cls="sidehead lower"),
               ln("line_total", cls="node", style="padding-left: 28px"),
               ln("invoice_totals", cls="node", style="padding-left: 28px"),
               cls="side", panel="explorer")
    main = box(
        ln(span("invoice.py", cls="tab on"), span("tax.py", cls="tab"), span("routes.py", cls="tab"),
           cls="tabs"),
        ln("src > billing > invoice.py > invoice_totals", cls="crumbs"),
        box(*numbered(INVOICE_PY, "python"), cls="code"),
        cls="main", panel="editor")
    status = box(ln("main", "0 errors, 2 warnings", GROW, "Ln 21, Col 23", "Spaces: 4", "UTF-8",
                    "LF", "Python 3.12.3", cls="sbar"), cls="status", panel="status")
    css = """
    body { background: #282c34; color: #abb2bf; font-size: 13px; position: relative; }
    .wrap { display: flex; height: 616px; }
    .side { width: 230px; background: #21252b; border-right: 1px solid #181a1f; padding-top: 8px; }
    .sidehead { font-size: 12px; color: #8a919e; padding: 4px 14px 6px; font-weight: bold; }
    .sidehead.lower { margin-top: 14px; border-top: 1px solid #181a1f; padding-top: 10px; }
    .node { padding-top: 3px; padding-bottom: 3px; color: #a9b0bc; }
    .node.dir { color: #d7dae0; }
    .node.on { background: #2c313a; color: #ffffff; }
    .main { flex: 1; }
    .tabs { gap: 0; background: #21252b; }
    .tab { padding: 8px 18px; color: #8a919e; border-right: 1px solid #181a1f; }
    .tab.on { background: #282c34; color: #e6e6e6; }
    .crumbs { font-size: 12px; color: #8a919e; padding: 5px 16px; }
    .code { font-family: 'DejaVu Sans Mono'; font-size: 13px; padding-top: 4px; }
    .cl { display: flex; gap: max(18px, 1.6em); line-height: 19px; }
    .num { width: 44px; text-align: right; color: #636d83; }
    .k { color: #c678dd; } .s { color: #98c379; } .c { color: #7f848e; }
    .f { color: #61afef; } .n { color: #d19a66; }
    .status { position: absolute; left: 0; right: 0; bottom: 0; background: #2f6fb3; color: #ffffff;
              padding: 4px 14px; font-size: 12px; }
    .sbar { gap: max(18px, 1.6em); }
    """
    return case("code-editor", (1100, 640), "DejaVu Sans",
                "Code editor: file tree, tabs, breadcrumbs, Python with line numbers and syntax colours, status bar",
                "light text on dark grey; coloured tokens; white on blue status bar",
                box(side, main, cls="wrap") + status, css)


TERMINAL = [
    ("p", "git status"),
    ("", "On branch feature/vat-rounding"),
    ("", "Your branch is ahead of 'origin/feature/vat-rounding' by 2 commits."),
    ("", '  (use "git push" to publish your local commits)'),
    (None, None),
    ("", "Changes not staged for commit:"),
    ("r", "        modified:   src/billing/tax.py"),
    ("r", "        modified:   tests/test_tax.py"),
    (None, None),
    ("p", "ls -l src/billing"),
    ("", "total 24"),
    ("", "-rw-r--r-- 1 dev dev 4821 May 14 09:12 invoice.py"),
    ("", "-rw-r--r-- 1 dev dev 2210 May 14 10:47 tax.py"),
    ("", "-rw-r--r-- 1 dev dev 1913 May 12 17:30 __init__.py"),
    ("p", "python -m pytest -q tests/test_tax.py"),
    ("", "........F.....                                     [100%]"),
    ("r", "FAILED tests/test_tax.py::test_half_up - assert 12.35 == 12.34"),
    ("", "1 failed, 13 passed in 0.42s"),
    ("p", "df -h /"),
    ("", "Filesystem       Size    Used   Avail   Use%   Mounted on"),
    ("", "/dev/nvme0n1p2   468G    201G   244G    46%    /"),
    ("p", "echo $SHELL; date -u"),
    ("", "/bin/bash"),
    ("", "Wed May 15 08:42:17 UTC 2024"),
]


def terminal():
    prompt = ('<span class="u">dev@workstation</span>:<span class="d">~/projects/ledger-api</span>$ ')
    lines = []
    for kind, text in TERMINAL:
        if kind is None:
            lines.append(H('<div class="blank"></div>'))
        elif kind == "p":
            lines.append(ln(H(f'<span class="pre">{prompt}{esc(text)}</span>'), cls="tl"))
        else:
            lines.append(ln(H(f'<span class="pre{" red" if kind == "r" else ""}">{esc(text)}</span>'),
                            cls="tl"))
    lines.append(ln(H(f'<span class="pre">{prompt}</span>'), H('<span class="cursor"></span>'),
                    cls="tl"))
    title = box(ln("dev@workstation: ~/projects/ledger-api", cls="title"), cls="bar", panel="title")
    css = """
    body { background: #1c1c1c; color: #d0d0d0; }
    .bar { background: #2d2d2d; border-bottom: 1px solid #111111; padding: 7px 0; text-align: center; }
    .title { font-size: 13px; color: #e0e0e0; }
    .term { font-family: 'DejaVu Sans Mono'; font-size: 14px; padding: 8px 12px; }
    .tl { line-height: 20px; gap: 0; }
    .blank { height: 20px; }
    .u { color: #8ae234; font-weight: bold; } .d { color: #729fcf; font-weight: bold; }
    .red { color: #ef2929; }
    .cursor { display: inline-block; width: 9px; height: 17px; background: #d0d0d0; }
    """
    return case("terminal", (960, 620), "DejaVu Sans",
                "Terminal: git, ls -l, a test run and df output with a coloured prompt",
                "light grey on near-black; green and blue prompt, red lines",
                title + box(*lines, cls="term", panel="terminal"), css)


COMPOSE_YML = '''
# Local stack for the ledger API
services:
  api:
    image: registry.northwind.io/ledger-api:2.4.1
    build:
      context: .
      dockerfile: Dockerfile
    ports:
      - "8080:8080"
    environment:
      DATABASE_URL: postgres://ledger:secret@db:5432/ledger
      REDIS_URL: redis://cache:6379/0
      LOG_LEVEL: info
      VAT_DEFAULT_RATE: "0.20"
    depends_on:
      - db
      - cache
    restart: unless-stopped

  db:
    image: postgres:16.2-alpine
    volumes:
      - pgdata:/var/lib/postgresql/data
    environment:
      POSTGRES_USER: ledger
      POSTGRES_PASSWORD: secret
    healthcheck:
      test: ["CMD", "pg_isready", "-U", "ledger"]
      interval: 10s
      retries: 5

  cache:
    image: redis:7.2
    command: ["redis-server", "--maxmemory", "256mb"]

volumes:
  pgdata: {}
'''


def config_editor():
    tabs = box(ln(span("docker-compose.yml", cls="tab on"), span("settings.json", cls="tab"),
                  span("nginx.conf", cls="tab"), span(".env.example", cls="tab"), cls="tabs"),
               cls="tabbar", panel="tabs")
    editor = box(*numbered(COMPOSE_YML, "yaml"), cls="code", panel="editor")
    status = box(ln("YAML", "Ln 12, Col 40", GROW, "Spaces: 2", "UTF-8", "LF", cls="sbar"),
                 cls="status", panel="status")
    css = """
    body { background: #ffffff; color: #24292e; font-size: 12px; position: relative; }
    .tabbar { background: #f3f3f3; border-bottom: 1px solid #dddddd; }
    .tabs { gap: 0; }
    .tab { padding: 7px 16px; color: #6a737d; border-right: 1px solid #dddddd; }
    .tab.on { background: #ffffff; color: #24292e; }
    .code { font-family: 'DejaVu Sans Mono'; font-size: 12px; padding-top: 6px; }
    .cl { display: flex; gap: max(16px, 1.6em); line-height: 16px; }
    .num { width: 36px; text-align: right; color: #8c959f; }
    .k { color: #005cc5; } .s { color: #22863a; } .c { color: #6a737d; } .n { color: #d73a49; }
    .status { position: absolute; left: 0; right: 0; bottom: 0; background: #f3f3f3;
              border-top: 1px solid #dddddd; padding: 4px 12px; color: #444d56; }
    .sbar { gap: max(18px, 1.6em); }
    """
    return case("config-editor", (900, 680), "DejaVu Sans",
                "Light code editor: tabs, a YAML file with line numbers and syntax colours, status bar",
                "dark text on white; blue keys, green strings, grey comments",
                tabs + editor + status, css)


# --------------------------------------------------------------------------- forms

def signup_form():
    card = box(
        ln("Create your account", cls="title"),
        ln(H('Already have an account? <span class="link">Sign in</span>'), cls="sub"),
        ln(span("First name", cls="half"), span("Last name", cls="half"), cls="label pair"),
        ln(span("Jürgen", cls="input half"), span("Family name", cls="input half ph"), cls="pair"),
        ln("Work e-mail", cls="label"),
        ln(span("you@company.com", cls="input ph full")),
        ln("Please use your work address, not a personal one.", cls="error"),
        ln("Password", cls="label"),
        ln(span("At least 12 characters", cls="input ph full")),
        ln(span("Country", cls="half"), span("Phone (optional)", cls="half"), cls="label pair"),
        ln(H('<span class="input half select">Germany<i></i></span>'),
           span("+49 30 901820", cls="input half"), cls="pair"),
        ln("Company size", cls="label"),
        ln(span("1-10", cls="seg"), span("11-50", cls="seg on"), span("51-200", cls="seg"),
           span("201+", cls="seg"), cls="segs"),
        ln(H('<span class="check"></span>'),
           H('<span>I agree to the <span class="link">Terms of Service</span> and '
             '<span class="link">Privacy Policy</span></span>'), cls="agree"),
        ln(span("Cancel", cls="btn plain"), span("Create account", cls="btn green"), cls="actions"),
        cls="card")
    foot = ln("Need help? support@northwind.cloud - Northwind Cloud GmbH, Berlin", cls="foot")
    css = """
    body { background: #eef1f5; color: #1f2937; font-size: 14px; padding-top: 28px; }
    .card { width: 600px; margin: 0 auto; background: #ffffff; border: 1px solid #d8dde5;
            border-radius: 10px; padding: 26px 34px; }
    .title { font-size: 20px; font-weight: bold; }
    .sub { color: #4b5563; margin: 6px 0 10px; }
    .link { color: #2563eb; }
    .label { margin: 12px 0 5px; color: #374151; }
    .pair { gap: max(16px, 1.6em); }
    .half { width: 258px; }
    .input { display: block; border: 1px solid #c7ced9; border-radius: 6px; padding: 8px 11px;
             font-size: 16px; color: #111827; position: relative; }
    .full { width: 532px; }
    .ph { color: #8b94a3; }
    .select i { position: absolute; right: 12px; top: 15px; border: 6px solid transparent;
                border-top-color: #4b5563; }
    .error { color: #c81e1e; font-size: 12px; margin-top: 4px; }
    .segs { gap: 0; }
    .seg { border: 1px solid #c7ced9; padding: 7px 18px; margin-right: -1px; }
    .seg.on { background: #2563eb; border-color: #2563eb; color: #ffffff; }
    .agree { margin: 18px 0 4px; gap: max(10px, 1.6em); }
    .check { display: inline-block; width: 16px; height: 16px; border: 2px solid #2563eb;
             border-radius: 3px; background: #2563eb; }
    .actions { justify-content: flex-end; margin-top: 18px; gap: max(10px, 1.6em); }
    .btn { font-size: 16px; padding: 8px 18px; border-radius: 6px; }
    .btn.plain { border-color: #c7ced9; }
    .btn.green { background: #15803d; color: #ffffff; }
    .foot { text-align: center; color: #6b7280; font-size: 12px; margin-top: 14px; }
    """
    return case("signup-form", (900, 640), "DejaVu Sans",
                "Sign-up form: labels, filled inputs and placeholders, error hint, segmented choice, buttons",
                "dark text on a white card over pale grey; grey placeholders; red hint; blue and green buttons",
                card + foot, css)


def checkout():
    top = box(ln(span("Maison Clément", cls="brand"), GROW, "Shop", "Journal", "Cart (3)", "Account",
                 cls="nav"), cls="top", panel="top")

    def field(label, value, width=""):
        return box(ln(label, cls="label"), ln(span(value, cls="input" + width)))
    main = box(
        ln("Checkout", cls="title"),
        ln(span("1 Cart", cls="done"), span("2 Shipping", cls="cur"), span("3 Payment"),
           span("4 Review"), cls="steps"),
        ln("Shipping address", cls="h"),
        field("Full name", "Élodie Fournier"),
        field("Street and number", "Rue de la Paix 12"),
        ln(span("Postcode", cls="short"), span("City"), cls="label"),
        ln(span("75002", cls="input short"), span("Paris", cls="input city")),
        field("E-mail for updates", "elodie.fournier@example.fr"),
        ln("Delivery method", cls="h"),
        ln(H('<span class="radio on"></span>'), span("Standard, 3-5 working days", cls="opt"),
           span("€4.90", cls="price"), cls="choice"),
        ln(H('<span class="radio"></span>'), span("Express, next working day", cls="opt"),
           span("€12.50", cls="price"), cls="choice"),
        ln(H('<span class="radio"></span>'), span("Pick-up point: Relais Opéra", cls="opt"),
           span("€0.00", cls="price"), cls="choice"),
        ln(span("Back to cart", cls="link"), GROW, span("Continue to payment", cls="btn dark"),
           cls="actions"),
        cls="main", panel="page")
    summary = box(
        ln("Order summary", cls="h first"),
        ln("Linen shirt, sand, M", "€59.00", cls="split item"),
        ln("Qty 1 - SKU LS-204-M", cls="note"),
        ln("Café mug, stoneware", "€48.00", cls="split item"),
        ln("Qty 2 - €24.00 each", cls="note"),
        ln("Canvas tote bag", "€36.40", cls="split item"),
        ln("Qty 1 - SKU TB-011", cls="note"),
        ln(span("Gift card or discount code", cls="input ph code"), span("Apply", cls="btn light"),
           cls="promo"),
        ln("Subtotal", "€143.40", cls="split sum"),
        ln("Discount (SPRING15, 15%)", "-€21.51", cls="split sum green"),
        ln("Shipping", "€4.90", cls="split sum"),
        ln("Total", "€126.79", cls="split total"),
        ln("Includes VAT (20%): €21.13", cls="note"),
        ln("Approx. £108.90 or $137.40", cls="note"),
        cls="summary", panel="summary")
    css = """
    body { background: #ffffff; color: #1c1917; font-size: 14px; }
    .top { border-bottom: 1px solid #e7e5e4; padding: 14px 28px; }
    .nav { gap: max(24px, 1.6em); font-size: 14px; }
    .brand { font-size: 20px; font-weight: bold; }
    .wrap { display: flex; height: 586px; }
    .main { flex: 1; padding: 18px 32px; }
    .summary { width: 360px; background: #f5f5f4; border-left: 1px solid #e7e5e4; padding: 18px 26px; }
    .title { font-size: 20px; font-weight: bold; }
    .steps { gap: max(22px, 1.6em); margin: 10px 0 4px; color: #78716c; }
    .steps .done { color: #15803d; } .steps .cur { color: #1c1917; font-weight: bold; }
    .h { font-size: 16px; font-weight: bold; margin: 16px 0 6px; }
    .h.first { margin-top: 0; margin-bottom: 12px; }
    .label { color: #57534e; margin: 8px 0 4px; }
    .label .short { width: 130px; }
    .label.row { gap: max(12px, 1.6em); }
    .input { display: block; width: 420px; border: 1px solid #d6d3d1; border-radius: 6px;
             padding: 7px 10px; font-size: 16px; background: #ffffff; }
    .input.short { width: 130px; } .input.city { width: 278px; }
    .row { gap: max(12px, 1.6em); }
    .choice { border: 1px solid #d6d3d1; border-radius: 6px; padding: 8px 12px; width: 420px; margin-bottom: 6px; }
    .radio { width: 14px; height: 14px; border-radius: 7px; border: 2px solid #a8a29e; }
    .radio.on { border: 4px solid #1c1917; }
    .opt { flex: 1; }
    .actions { width: 420px; margin-top: 12px; }
    .link { color: #1d4ed8; }
    .btn { font-size: 16px; }
    .btn.dark { background: #1c1917; color: #ffffff; padding: 9px 18px; }
    .item { margin-top: 8px; }
    .note { font-size: 12px; color: #78716c; margin-top: 2px; }
    .promo { margin: 16px 0 12px; }
    .input.code { width: 220px; font-size: 14px; }
    .ph { color: #8a8580; }
    .btn.light { border-color: #d6d3d1; background: #ffffff; font-size: 14px; }
    .sum { margin: 4px 0; }
    .green { color: #15803d; }
    .total { font-size: 16px; font-weight: bold; border-top: 1px solid #d6d3d1; padding-top: 8px; margin-top: 8px; }
    """
    return case("checkout", (1060, 640), "Liberation Sans",
                "Shop checkout: address fields, delivery choices with euro prices, order summary panel on the right",
                "dark text on white beside a light grey summary panel; green discount; black button",
                top + box(main, summary, cls="wrap"), css)


# --------------------------------------------------------------------------- issue tracker

def issue_tracker():
    top = box(ln(span("Tracker", cls="brand"), span("northwind / ledger-api", cls="repo"), GROW,
                 "Issues", "Pull requests", "Releases", "Wiki", cls="nav"), cls="top", panel="top")
    issues = [
        ("Totals are off by one cent when VAT is 20%", [("bug", "red"), ("billing", "blue")],
         "#1284 opened 3 days ago by mkovacs", "5"),
        ("Export invoices as CSV with ISO 8601 dates", [("enhancement", "teal")],
         "#1281 opened 4 days ago by priya-n - v2.5.0", "2"),
        ("Login fails for e-mails with a plus sign (anna+test@example.com)", [("bug", "red"), ("auth", "purple")],
         "#1279 opened 6 days ago by jschaefer", "11"),
        ("Document the rate limit of 120 requests per minute", [("docs", "green")],
         "#1275 opened on 7 May by okafor", "0"),
        ("Reverse charge not applied for EU B2B customers", [("bug", "red"), ("priority: high", "orange")],
         "#1270 opened on 5 May by hbecker - v2.4.2", "8"),
        ("Add Polish translation (pl-PL)", [("i18n", "blue"), ("good first issue", "green")],
         "#1266 opened on 2 May by wnowak", "3"),
        ("Dashboard shows 0.0% growth after a month with no orders", [("bug", "red")],
         "#1262 opened on 30 Apr by chenwei", "1"),
        ("Upgrade PostgreSQL driver to 3.1.18", [("dependencies", "grey")],
         "#1259 opened on 29 Apr by deps-bot", "0"),
    ]
    rows = []
    for title, labels, meta, comments in issues:
        rows.append(box(
            ln(span(title, cls="it"), *[span(name, cls=f"pill {colour}") for name, colour in labels],
               GROW, span(f"{comments} comments" if comments != "1" else "1 comment", cls="cc"),
               cls="issue1"),
            ln(meta, cls="meta"), cls="issue"))
    page = box(
        ln(span("Issues", cls="title"), GROW, span("Labels", cls="btn plain"),
           span("Milestones", cls="btn plain"), span("New issue", cls="btn green"), cls="head"),
        ln(span("is:open is:issue sort:created-desc", cls="filter")),
        box(ln(span("42 Open", cls="b"), span("318 Closed", cls="closed"), GROW, "Author", "Label",
               "Milestone", "Assignee", "Sort", cls="listhead"), *rows, cls="list"),
        ln(span("Previous", cls="pg off"), span("1", cls="pg on"), span("2", cls="pg"),
           span("3", cls="pg"), span("...", cls="pg"), span("6", cls="pg"), span("Next", cls="pg"),
           cls="pages"),
        cls="page", panel="page")
    css = """
    body { background: #ffffff; color: #1f2328; font-size: 13px; }
    .top { background: #24292f; color: #ffffff; padding: 12px 24px; }
    .nav { gap: max(20px, 1.6em); font-size: 13px; }
    .brand { font-size: 16px; font-weight: bold; }
    .repo { color: #d0d7de; margin-left: 8px; }
    .page { padding: 16px 24px; }
    .head { margin-bottom: 12px; }
    .title { font-size: 20px; font-weight: bold; }
    .btn { padding: 5px 12px; font-size: 13px; border-radius: 6px; }
    .btn.plain { border-color: #d0d7de; background: #f6f8fa; }
    .btn.green { background: #1f883d; color: #ffffff; }
    .filter { display: block; border: 1px solid #d0d7de; border-radius: 6px; padding: 6px 10px;
              color: #59636e; width: 460px; margin-bottom: 12px; background: #f6f8fa; }
    .list { border: 1px solid #d0d7de; border-radius: 6px; }
    .listhead { background: #f6f8fa; padding: 10px 14px; border-bottom: 1px solid #d0d7de; gap: max(18px, 1.6em); color: #59636e; }
    .listhead .b { color: #1f2328; }
    .issue { padding: 8px 14px; border-bottom: 1px solid #e6e9ec; }
    .issue:last-child { border-bottom: none; }
    .issue1 { gap: max(6px, 1.6em); }
    .it { font-weight: bold; font-size: 14px; margin-right: 4px; }
    .pill { font-size: 12px; font-weight: bold; padding: 1px 7px; }
    .red { background: #d73a4a; color: #ffffff; }
    .blue { background: #0b66c3; color: #ffffff; }
    .teal { background: #a2eeef; color: #0b4f50; }
    .purple { background: #6f42c1; color: #ffffff; }
    .green { background: #0e8a16; color: #ffffff; }
    .orange { background: #f9a03f; color: #3d2200; }
    .grey { background: #e1e4e8; color: #3a3f45; }
    .cc { color: #59636e; font-size: 12px; }
    .meta { color: #59636e; font-size: 12px; margin-top: 4px; }
    .pages { justify-content: center; margin-top: 14px; gap: max(4px, 1.6em); }
    .pg { padding: 4px 10px; border-radius: 6px; }
    .pg.on { background: #0969da; color: #ffffff; }
    .pg.off { color: #8c959f; }
    """
    return case("issue-tracker", (1060, 660), "Liberation Sans",
                "Issue tracker: repository bar, issue list with coloured label pills, pagination",
                "dark text on white; white on dark top bar; pills in red, blue, purple, green, orange, teal, grey",
                top + page, css)


# --------------------------------------------------------------------------- release notes

def releases():
    top = box(ln(span("Ledger CLI", cls="brand"), "Docs", span("Downloads", cls="on"), "Changelog",
                 "Support", GROW, span("Search docs", cls="search"), cls="nav"), cls="top", panel="top")

    def release(version, badges, date, notes, buttons):
        return box(
            ln(span(version, cls="ver"), *[span(t, cls="pill " + c) for t, c in badges], GROW,
               span(date, cls="date"), cls="rhead"),
            *[ln(n, cls="note") for n in notes],
            ln(*[span(t, cls="btn " + c) for t, c in buttons], cls="btns"),
            cls="rel")
    page = box(
        ln("Releases", cls="title"),
        ln("Signed builds for Linux, macOS and Windows. Checksums are SHA-256.", cls="sub"),
        release("v3.2.0", [("Latest", "green")], "Released 2024-05-14",
                ["Fixed: VAT rounding for amounts ending in .5 (#1284)",
                 "New: ledger export --format csv writes ISO 8601 dates"],
                [("Download for Linux x86_64 (18.4 MB)", "blue"), ("Checksums", "plain")]),
        release("v3.2.0-rc.2", [("Pre-release", "amber")], "Released 2024-05-06",
                ["Release candidate; please report problems before 13 May"],
                [("Download (18.3 MB)", "plain")]),
        release("v3.1.4", [("Security", "red"), ("Stable", "green")], "Released 2024-04-22",
                ["Fixes CVE-2024-31337: tokens written to the debug log"],
                [("Download (17.9 MB)", "plain"), ("Release notes", "plain")]),
        release("v2.9.12", [("Deprecated", "grey")], "Released 2023-11-30",
                ["End of support on 2024-06-30; upgrade to 3.x"],
                [("No longer available", "disabled")]),
        cls="page", panel="page")
    css = """
    body { background: #f7f8fa; color: #1e2430; font-size: 13px; }
    .top { background: #ffffff; border-bottom: 1px solid #dfe3e8; padding: 12px 28px; }
    .nav { gap: max(22px, 1.6em); color: #4a5568; font-size: 14px; }
    .brand { font-weight: bold; font-size: 16px; color: #1e2430; margin-right: 10px; }
    .nav .on { color: #2b6cb0; }
    .search { border: 1px solid #cbd2da; border-radius: 6px; padding: 5px 12px; width: 220px;
              color: #8a94a3; font-size: 13px; background: #f7f8fa; }
    .page { padding: 16px 28px; }
    .title { font-size: 20px; font-weight: bold; }
    .sub { color: #5a6473; margin: 4px 0 12px; font-size: 14px; }
    .rel { background: #ffffff; border: 1px solid #dfe3e8; border-radius: 8px; padding: 10px 16px; margin-bottom: 10px; }
    .rhead { margin-bottom: 6px; }
    .ver { font-size: 16px; font-weight: bold; margin-right: 4px; }
    .pill { font-size: 12px; padding: 2px 9px; }
    .green { background: #def7e5; color: #18753c; }
    .amber { background: #fdf0d5; color: #8a5a00; }
    .red { background: #fde2e1; color: #b42318; }
    .grey { background: #e9ecf0; color: #58616e; }
    .date { color: #6b7482; font-size: 12px; }
    .note { margin: 3px 0; }
    .btns { margin-top: 8px; }
    .btn { font-size: 13px; padding: 5px 12px; }
    .btn.blue { background: #2b6cb0; color: #ffffff; }
    .btn.plain { border-color: #cbd2da; background: #ffffff; }
    .btn.disabled { background: #e9ecf0; color: #9aa3ae; }
    """
    return case("releases", (980, 600), "DejaVu Sans",
                "Downloads page: release cards with version numbers, status badges, dates, buttons",
                "dark text on white cards over pale grey; tinted green, amber, red, grey badges; blue and disabled buttons",
                top + page, css)


# --------------------------------------------------------------------------- bookings

def bookings():
    nav = ["Today", "Calendar", "Bookings", "Rooms", "People", "Reports"]
    side = box(ln("Roomly", cls="brand"), ln("Northwind, Berlin office", cls="org"),
               *[ln(n, cls="nav" + (" on" if n == "Bookings" else "")) for n in nav],
               box(ln("Help", cls="nav"), ln("Log out", cls="nav"), cls="foot"),
               cls="side", panel="sidebar")
    rows = [
        ("Mon 13 May", "09:00 - 09:30", "Spree 2.04", "Amara Okafor", "4", "Confirmed"),
        ("Mon 13 May", "14:00 - 15:30", "Havel 3.11", "Lukas Schäfer", "10", "Confirmed"),
        ("Tue 14 May", "09:30 - 10:15", "Spree 2.04", "Priya Natarajan", "3", "Tentative"),
        ("Tue 14 May", "11:00 - 12:00", "Board room", "Jürgen Weber", "12", "Confirmed"),
        ("Wed 15 May", "08:15 - 08:45", "Phone box 1", "Chen Wei", "1", "Confirmed"),
        ("Wed 15 May", "13:00 - 17:00", "Havel 3.11", "Hannah Becker", "16", "Cancelled"),
        ("Thu 16 May", "10:00 - 11:00", "Spree 2.04", "Marco Rossi", "6", "Tentative"),
        ("Thu 16 May", "16:30 - 17:15", "Phone box 2", "Sofia Marino", "2", "Confirmed"),
        ("Fri 17 May", "09:00 - 12:30", "Board room", "Tomasz Nowak", "9", "Confirmed"),
        ("Fri 17 May", "15:00 - 15:45", "Spree 2.04", "Emma Johansson", "5", "Cancelled"),
    ]
    cls_of = {"Confirmed": "ok", "Tentative": "warn", "Cancelled": "bad"}
    table_rows = [list(r[:5]) + [H(f'<span class="pill {cls_of[r[5]]}">{r[5]}</span>')] for r in rows]
    main = box(
        ln(span("Bookings", cls="title"), GROW, span("New booking", cls="btn blue"), cls="head"),
        ln(span("Week 20: 13 - 19 May 2024", cls="week"), GROW, span("Previous", cls="btn plain"),
           span("This week", cls="btn plain"), span("Next", cls="btn plain"), cls="filters"),
        table(["Date", "Time", "Room", "Booked by", "Guests", "Status"], table_rows, cls="grid"),
        ln(span("Showing 10 of 37 bookings", cls="count"), GROW, span("Export CSV", cls="link"),
           cls="tfoot"),
        cls="main", panel="page")
    css = """
    body { display: flex; background: #ffffff; color: #1a202c; font-size: 13px; }
    .side { width: 200px; background: #14213d; color: #b8c2d9; padding: 18px 0; position: relative; }
    .brand { color: #ffffff; font-size: 16px; font-weight: bold; padding: 0 20px; }
    .org { font-size: 12px; color: #8493b3; padding: 3px 20px 16px; }
    .nav { padding: 8px 20px; }
    .nav.on { background: #fca311; color: #14213d; font-weight: bold; }
    .foot { position: absolute; bottom: 14px; left: 0; }
    .main { flex: 1; padding: 18px 26px; }
    .title { font-size: 20px; font-weight: bold; }
    .btn { font-size: 13px; padding: 5px 12px; }
    .btn.blue { background: #1d4ed8; color: #ffffff; }
    .btn.plain { border-color: #cbd5e1; }
    .filters { margin: 14px 0 10px; gap: max(6px, 1.6em); }
    .week { font-size: 14px; font-weight: bold; }
    .grid { width: 100%; }
    .grid th, .grid td { border: 1px solid #cbd5e1; padding: 6px 10px; text-align: left; }
    .grid th { background: #f1f5f9; font-size: 12px; color: #475569; }
    .pill { font-size: 12px; }
    .ok { background: #dcfce7; color: #166534; }
    .warn { background: #fef3c7; color: #92400e; }
    .bad { background: #fee2e2; color: #991b1b; }
    .tfoot { margin-top: 10px; font-size: 12px; }
    .count { color: #64748b; }
    .link { color: #1d4ed8; }
    """
    return case("bookings", (1000, 620), "Liberation Sans",
                "Room bookings: dark navy sidebar, week filter, bordered table with dates, times and status pills",
                "light text on navy sidebar with an orange active item; dark text on white; tinted pills",
                side + main, css)


# --------------------------------------------------------------------------- API client

ORDERS_JSON = '''
{
  "data": [
    {
      "id": "ord_8Hk2Lq",
      "number": "INV-2024-0042",
      "status": "open",
      "total": 1284.5,
      "currency": "USD",
      "created_at": "2024-05-14T09:41:07Z",
      "customer": { "email": "ap@northwind-traders.de" }
    }
  ],
  "next": null,
  "has_more": false
}
'''


def api_client():
    top = box(ln(span("HTTP Workbench", cls="brand"), span("Workspace: Ledger team", cls="ws"), GROW,
                 span("Environment: staging", cls="env"), cls="nav"), cls="top", panel="top")
    requests = [("GET", "List orders"), ("POST", "Create order"), ("GET", "Order by id"),
                ("PATCH", "Update status"), ("DELETE", "Cancel order"), ("GET", "Health check")]
    side = box(ln("Collections", cls="group"), ln("Orders API v2", cls="coll"),
               *[ln(span(m, cls="m " + m.lower()), span(n), cls="req" + (" on" if n == "List orders" else ""))
                 for m, n in requests],
               ln("Environments", cls="group"), ln("staging", cls="req"), ln("production", cls="req"),
               cls="side", panel="collections")
    url = "https://api.northwind.io/v2/orders?status=open&limit=20"
    main = box(
        ln(span("GET", cls="method"), span(url, cls="url"), span("Send", cls="btn blue"), cls="reqline"),
        ln(span("Params", cls="tab on"), span("Headers (3)", cls="tab"), span("Body", cls="tab"),
           span("Auth", cls="tab"), cls="tabs"),
        table(["Key", "Value", "Description"],
              [["status", "open", "Filter by order state"], ["limit", "20", "Page size, max 100"]],
              cls="params"),
        ln(span("Response", cls="b"), span("200 OK", cls="okc"), span("142 ms"), span("1.8 KB"),
           cls="resp"),
        box(*[ln(code(t, "json"), cls="jl") for t in ORDERS_JSON.strip("\n").split("\n")], cls="json"),
        cls="main", panel="request")
    css = """
    body { background: #ffffff; color: #212529; font-size: 13px; display: flex; flex-direction: column; }
    .top { background: #343a40; color: #f8f9fa; padding: 10px 18px; }
    .nav { gap: max(18px, 1.6em); }
    .brand { font-weight: bold; font-size: 14px; }
    .ws { color: #ced4da; }
    .env { border: 1px solid #6c757d; border-radius: 4px; padding: 3px 10px; }
    .wrap { display: flex; flex: 1; }
    .side { width: 220px; background: #f1f3f5; border-right: 1px solid #dee2e6; padding: 10px 0; }
    .group { font-size: 12px; color: #6c757d; padding: 8px 14px 4px; font-weight: bold; }
    .coll { padding: 4px 14px; font-weight: bold; }
    .req { padding: 4px 14px 4px 24px; }
    .req.on { background: #dbe4ff; }
    .m { font-size: 12px; font-weight: bold; width: 52px; }
    .get { color: #2b8a3e; } .post { color: #e67700; } .patch { color: #5f3dc4; } .delete { color: #c92a2a; }
    .main { flex: 1; padding: 14px 18px; }
    .reqline { gap: 0; }
    .method { background: #2b8a3e; color: #ffffff; font-weight: bold; padding: 7px 12px; border-radius: 4px 0 0 4px; }
    .url { font-family: 'DejaVu Sans Mono'; font-size: 14px; border: 1px solid #ced4da; border-left: none;
           padding: 6px 10px; width: 600px; }
    .btn.blue { background: #1c7ed6; color: #ffffff; margin-left: 8px; }
    .tabs { gap: max(20px, 1.6em); margin: 12px 0 8px; color: #6c757d; border-bottom: 1px solid #dee2e6; padding-bottom: 6px; }
    .tab.on { color: #1c7ed6; }
    .params { width: 100%; }
    .params th, .params td { border: 1px solid #dee2e6; padding: 4px 8px; text-align: left; }
    .params th { background: #f8f9fa; font-size: 12px; color: #495057; }
    .resp { margin: 14px 0 8px; gap: max(14px, 1.6em); }
    .okc { color: #2b8a3e; font-weight: bold; }
    .json { font-family: 'DejaVu Sans Mono'; font-size: 16px; background: #f8f9fa; border: 1px solid #dee2e6;
            border-radius: 4px; padding: 8px 12px; }
    .jl { line-height: 22px; }
    .k { color: #1864ab; } .s { color: #2b8a3e; } .n { color: #c2255c; } .f { color: #862e9c; }
    """
    return case("api-client", (1060, 620), "Liberation Sans",
                "HTTP client: collection list, request line with URL, bordered parameter table, JSON response",
                "light text on a dark top bar; light grey side panel; coloured method names; JSON on pale grey",
                top + box(side, main, cls="wrap"), css)


# --------------------------------------------------------------------------- admin users

def admin_users():
    top = box(ln(span("Northwind Admin", cls="brand"), span("Users", cls="on"), "Teams", "Billing",
                 "Audit log", GROW, "m.rossi@northwind.io", "Sign out", cls="nav"), cls="top", panel="top")
    users = [
        ("Amara Okafor", "a.okafor@northwind.io", "Owner", "Active", "Today, 09:12", "On"),
        ("Lukas Schäfer", "lukas.schaefer@northwind.io", "Admin", "Active", "Today, 08:47", "On"),
        ("Priya Natarajan", "priya@northwind.io", "Editor", "Active", "Yesterday", "On"),
        ("Chen Wei", "chen.wei@northwind.io", "Editor", "Invited", "Never", "Off"),
        ("Hannah Becker", "h.becker@northwind.io", "Viewer", "Active", "12 May 2024", "Off"),
        ("Marco Rossi", "m.rossi@northwind.io", "Admin", "Active", "Today, 10:03", "On"),
        ("Sofia Marino", "sofia.marino@partner.it", "Viewer", "Suspended", "02 Apr 2024", "Off"),
        ("Tomasz Nowak", "t.nowak@northwind.io", "Editor", "Active", "14 May 2024", "On"),
        ("Emma Johansson", "emma.j@northwind.io", "Billing", "Invited", "Never", "Off"),
        ("Kwame Mensah", "kwame@northwind.io", "Viewer", "Active", "9 May 2024", "On"),
    ]
    pills = {"Active": "ok", "Invited": "warn", "Suspended": "bad"}
    rows = [[n, e, r, H(f'<span class="pill {pills[s]}">{s}</span>'), l, t] for n, e, r, s, l, t in users]
    page = box(
        ln(span("Users", cls="title"), span("248 members", cls="count"), GROW,
           span("Export", cls="btn plain"), span("Invite user", cls="btn blue"), cls="head"),
        ln(span("Search by name or e-mail", cls="search"), span("Role: All", cls="select"),
           span("Status: Any", cls="select"), cls="filters"),
        table(["Name", "E-mail", "Role", "Status", "Last active", "2FA"], rows, cls="grid"),
        ln(span("Showing 1-10 of 248 users", cls="count"), GROW, span("Previous", cls="btn disabled"),
           span("Next", cls="btn plain"), cls="foot"),
        cls="page", panel="page")
    css = """
    body { background: #ffffff; color: #0f172a; font-size: 14px; }
    .top { background: #1e293b; color: #cbd5e1; padding: 12px 26px; }
    .nav { gap: max(22px, 1.6em); font-size: 14px; }
    .brand { color: #ffffff; font-weight: bold; font-size: 16px; margin-right: 8px; }
    .nav .on { color: #ffffff; }
    .page { padding: 18px 26px; }
    .head { gap: max(12px, 1.6em); }
    .title { font-size: 20px; font-weight: bold; }
    .count { color: #64748b; font-size: 12px; }
    .btn { font-size: 14px; padding: 6px 14px; }
    .btn.plain { border-color: #cbd5e1; }
    .btn.blue { background: #2563eb; color: #ffffff; }
    .btn.disabled { background: #eef1f4; color: #a0aab8; }
    .filters { margin: 14px 0 12px; gap: max(10px, 1.6em); }
    .search { border: 1px solid #cbd5e1; border-radius: 6px; padding: 6px 12px; width: 320px; color: #94a3b8; }
    .select { border: 1px solid #cbd5e1; border-radius: 6px; padding: 6px 12px; background: #f8fafc; }
    .grid { width: 100%; }
    .grid th { text-align: left; font-size: 12px; color: #64748b; padding: 7px 10px; font-weight: bold;
               border-bottom: 2px solid #e2e8f0; }
    .grid td { padding: 7px 10px; }
    .grid tbody tr:nth-child(even) { background: #f1f5f9; }
    .pill { font-size: 12px; }
    .ok { background: #dcfce7; color: #166534; }
    .warn { background: #fef9c3; color: #854d0e; }
    .bad { background: #fee2e2; color: #991b1b; }
    .foot { margin-top: 14px; gap: max(8px, 1.6em); }
    """
    return case("admin-users", (1060, 560), "Liberation Sans",
                "User administration: top nav, search and filters, zebra table with e-mails and status pills, pagination",
                "white on slate top bar; dark text on white with pale zebra rows; tinted pills; disabled grey button",
                top + page, css)


# --------------------------------------------------------------------------- chat

def chat():
    side = box(
        ln("Northwind", cls="ws"),
        ln("Marco Rossi", cls="me"),
        ln("Channels", cls="group"),
        *[ln(c, cls="ch" + (" on" if c == "# release-planning" else "")) for c in
          ["# general", "# release-planning", "# support", "# random"]],
        ln("Direct messages", cls="group"),
        *[ln(n, cls="ch") for n in ["Amara Okafor", "Lukas Schäfer", "Priya Natarajan"]],
        cls="side", panel="sidebar")

    def msg(name, time, lines, extra=""):
        return box(ln(span(name, cls="who"), span(time, cls="time")),
                   *[ln(t, cls="text") for t in lines], extra, cls="msg")
    page = box(
        box(ln(span("# release-planning", cls="chan"), GROW, span("14 members", cls="members")),
            ln("Topic: ship v3.2 by Friday 17 May", cls="topic"), cls="chead"),
        box(
            ln("Wednesday, 15 May", cls="day"),
            msg("Amara Okafor", "10:42", ["Release branch is cut. Tagging once CI is green:"],
                ln(H('<span class="pre">git tag -a v3.2.0 -m "VAT rounding fix"</span>'), cls="codeblk")),
            msg("Lukas Schäfer", "10:47", ["Build 48213 passed, 1,284 tests in 6m 31s.",
                                                   "Report: https://ci.northwind.io/builds/48213"]),
            msg("Priya Natarajan", "11:05", ["Docs are updated. Changelog entry is in #1290;",
                                                     "the price list still shows €24.00 per seat, is that right?"]),
            msg("Marco Rossi", "11:09", ["Yes, €24.00 (or $26.00) per seat per month until 30 June."],
                ln(span("2 replies", cls="replies"), span("Last reply 11:14", cls="time"))),
            cls="msgs"),
        ln("Message #release-planning", cls="compose"),
        cls="page", panel="page")
    css = """
    body { display: flex; background: #ffffff; color: #1d1c1d; font-size: 14px; }
    .side { width: 220px; background: #19171d; color: #c9c7cc; padding: 14px 0; font-size: 14px; }
    .ws { color: #ffffff; font-weight: bold; font-size: 16px; padding: 0 16px; }
    .me { font-size: 12px; color: #9a979f; padding: 2px 16px 10px; }
    .group { font-size: 12px; color: #9a979f; padding: 12px 16px 4px; }
    .ch { padding: 5px 16px; }
    .ch.on { background: #1164a3; color: #ffffff; }
    .page { flex: 1; display: flex; flex-direction: column; }
    .chead { padding: 10px 20px; border-bottom: 1px solid #e1e1e1; }
    .chan { font-weight: bold; font-size: 16px; }
    .members { font-size: 12px; color: #616061; }
    .topic { font-size: 12px; color: #616061; margin-top: 3px; }
    .msgs { flex: 1; padding: 6px 20px; }
    .day { text-align: center; font-size: 12px; color: #616061; margin: 4px 0 8px;
           border-bottom: 1px solid #e1e1e1; padding-bottom: 6px; }
    .msg { margin-bottom: 12px; }
    .who { font-weight: bold; }
    .time { font-size: 12px; color: #616061; }
    .text { line-height: 21px; }
    .codeblk { font-family: 'DejaVu Sans Mono'; font-size: 13px; background: #f4f4f4; border: 1px solid #dddddd;
               border-radius: 4px; padding: 6px 10px; margin-top: 4px; width: 520px; color: #c01343; }
    .replies { font-size: 12px; color: #1264a3; font-weight: bold; }
    .compose { margin: 0 20px 16px; border: 1px solid #bbbbbb; border-radius: 8px; padding: 10px 12px; color: #8a898b; }
    """
    return case("chat", (1000, 620), "DejaVu Sans",
                "Team chat: dark channel sidebar, messages with names and times, a code snippet, a URL, compose box",
                "light text on a near-black sidebar, blue active channel; dark text on white; pink code on grey",
                side + page, css)


def all_cases():
    return [settings(), inbox(), invoice(), dashboard_dark(), file_manager(), code_editor(),
            terminal(), config_editor(), signup_form(), checkout(), issue_tracker(), releases(),
            bookings(), api_client(), admin_users(), chat()]
