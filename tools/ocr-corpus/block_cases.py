"""Screens with block truth, for judging structuring: each screen is written as the blocks a
reader sees (headings, paragraphs, lists, tables, code, captions, and page chrome that a
copy leaves out), and the page is built from those blocks, so the picture, its lines and
its blocks come from one source. block_truth.py renders them.

A block is a tuple:
  ("h", LEVEL, TEXT)               heading, level 1 to 3
  ("p", [LINE, ...])               paragraph, one entry per visual line (wrapped as shown)
  ("ul", [ITEM, ...]) / ("ol", ..) list; an item is its visual text with its marker
  ("table", [[CELL, ...], ...], BORDERED)
  ("code", [LINE, ...], MONOSPACE)
  ("caption", [LINE, ...])
  ("drop", TEXT)                   page chrome: a page number, a running header, buttons
Each screen has a name, a class (what kind of screen), a layout and its blocks; a
"two-column" layout takes two lists of blocks, left then right.
"""

ARTICLE = "article"
TWO = "two-column"

SCREENS = [
    ("article-intro", "article", ARTICLE, [
        ("h", 1, "Why cities plant trees"),
        ("p", ["Street trees cool the air around them by several",
               "degrees on a summer afternoon, and they slow the",
               "rain that would otherwise rush into the drains."]),
        ("h", 2, "The cost of a tree"),
        ("p", ["A young tree costs about 400 euros to plant and",
               "water for its first three years."]),
    ]),
    ("article-hyphens", "article", ARTICLE, [
        ("h", 1, "Field notes"),
        ("p", ["The survey team measured the water quality at",
               "twelve sites along the river, using a porta-",
               "ble kit that reports nitrate levels in min-",
               "utes rather than days."]),
        ("p", ["Results were compared with the regional base-",
               "line published last spring."]),
    ]),
    ("article-three-line-hyphen", "article", ARTICLE, [
        ("h", 2, "Glossary"),
        ("p", ["The word is long enough to be split twice: anti-",
               "dis-",
               "establishment was once the longest word in many",
               "school dictionaries."]),
    ]),
    ("article-bullets", "article", ARTICLE, [
        ("h", 1, "Packing list"),
        ("p", ["Bring these for the two-day hike:"]),
        ("ul", ["- Rain jacket", "- Water bottle", "- Map of the valley", "- Spare socks"]),
        ("p", ["The hut has blankets, so no sleeping bag is needed."]),
    ]),
    ("article-numbered", "article", ARTICLE, [
        ("h", 1, "Setting up the printer"),
        ("ol", ["1. Unpack the printer and remove the tape.", "2. Connect the power cable.",
                "3. Load paper into the lower tray.", "4. Press the power button."]),
        ("p", ["The light turns green when the printer is ready."]),
    ]),
    ("article-nested", "article", ARTICLE, [
        ("h", 2, "Release checklist"),
        ("ul", ["- Update the changelog", "- Run the test suite", "- Build the packages",
                "- Tag the release"]),
        ("h", 2, "After the release"),
        ("ol", ["1. Announce it on the mailing list", "2. Close the milestone"]),
    ]),
    ("table-bordered", "table", ARTICLE, [
        ("h", 2, "Quarterly sales"),
        ("table", [["Region", "Q1", "Q2"], ["North", "120", "135"], ["South", "98", "101"],
                   ["West", "143", "150"]], True),
        ("p", ["Figures are in thousands of euros."]),
    ]),
    ("table-plain", "table", ARTICLE, [
        ("h", 2, "Opening hours"),
        ("table", [["Day", "Opens", "Closes"], ["Monday", "9:00", "17:00"],
                   ["Saturday", "10:00", "14:00"], ["Sunday", "closed", "closed"]], False),
    ]),
    ("table-wide", "table", ARTICLE, [
        ("h", 1, "Team roster"),
        ("table", [["Name", "Role", "Office", "Since"], ["Ada Byron", "Engineer", "Leeds", "2019"],
                   ["Sam Okoro", "Designer", "Lagos", "2021"], ["Lena Vogt", "Manager", "Bonn", "2016"]],
         True),
    ]),
    ("code-mono", "code", ARTICLE, [
        ("h", 2, "Install"),
        ("p", ["Run these commands in a terminal:"]),
        ("code", ["sudo apt update", "sudo apt install ripgrep"], True),
        ("p", ["Then check the version with rg --version."]),
    ]),
    ("code-function", "code", ARTICLE, [
        ("h", 2, "Example"),
        ("code", ["def total(items):", "    result = 0", "    for item in items:",
                  "        result += item.price", "    return result"], True),
        ("caption", ["Listing 1: adding up the prices"]),
    ]),
    ("code-proportional", "code", ARTICLE, [
        ("p", ["To build the site, type:"]),
        ("code", ["npm install", "npm run build"], False),
        ("p", ["The output lands in the dist folder."]),
    ]),
    ("figure-caption", "caption", ARTICLE, [
        ("h", 1, "Rainfall in 2026"),
        ("p", ["Spring was the wettest on record in the north,",
               "while the south stayed dry until June."]),
        ("caption", ["Figure 2: monthly rainfall in millimetres"]),
        ("p", ["The autumn storms brought the total back to normal."]),
    ]),
    ("page-chrome", "chrome", ARTICLE, [
        ("drop", "Annual Report 2026"),
        ("h", 1, "Letter from the chair"),
        ("p", ["This year we opened two new branches and hired",
               "forty people across the region."]),
        ("p", ["We thank our members for their trust."]),
        ("drop", "Page 3"),
    ]),
    ("web-chrome", "chrome", ARTICLE, [
        ("drop", "Home   News   Sport   Weather"),
        ("h", 1, "Bridge reopens after repairs"),
        ("p", ["The old bridge over the canal reopened on Monday",
               "after eight months of work on its foundations."]),
        ("drop", "Share   Print   Comment"),
    ]),
    ("chat-thread", "chat", ARTICLE, [
        ("h", 3, "Maya Chen"),
        ("p", ["Are we still on for lunch tomorrow?"]),
        ("h", 3, "Tom Reyes"),
        ("p", ["Yes, 12:30 at the usual place. I booked a table."]),
        ("h", 3, "Maya Chen"),
        ("p", ["Great, see you there."]),
        ("drop", "Type a message"),
    ]),
    ("chat-support", "chat", ARTICLE, [
        ("drop", "Support chat"),
        ("p", ["Agent: Hello, how can I help you today?"]),
        ("p", ["You: My order 4471 has not arrived yet."]),
        ("p", ["Agent: I am sorry to hear that. It left our",
               "warehouse on Friday and should arrive today."]),
        ("drop", "Send"),
    ]),
    ("email-message", "email", ARTICLE, [
        ("table", [["From:", "Priya Nair"], ["To:", "Design team"], ["Subject:", "New logo drafts"]],
         False),
        ("p", ["Hi all,"]),
        ("p", ["I attached three drafts of the new logo. Please",
               "send me your favourite by Thursday."]),
        ("p", ["Thanks, Priya"]),
    ]),
    ("email-list", "email", ARTICLE, [
        ("h", 2, "Weekly update"),
        ("p", ["Here is what happened this week:"]),
        ("ul", ["- The office move is planned for May", "- Two new interns started",
                "- The kitchen gets a new coffee machine"]),
        ("drop", "Reply   Forward   Archive"),
    ]),
    ("settings-dialog", "settings", ARTICLE, [
        ("h", 1, "Preferences"),
        ("h", 2, "Appearance"),
        ("table", [["Theme", "Dark"], ["Font size", "14"], ["Show line numbers", "On"]], False),
        ("drop", "Cancel   Save"),
    ]),
    ("settings-privacy", "settings", ARTICLE, [
        ("h", 2, "Privacy"),
        ("p", ["Choose what this device shares with us."]),
        ("table", [["Crash reports", "Off"], ["Usage statistics", "Off"], ["Location", "Ask"]], False),
        ("drop", "Close"),
    ]),
    ("terminal-session", "terminal", ARTICLE, [
        ("code", ["$ git status", "On branch main", "nothing to commit, working tree clean",
                  "$ git log --oneline -2", "4f2a1c9 Fix the date parser", "9b0e7d2 Add tests"], True),
    ]),
    ("terminal-build", "terminal", ARTICLE, [
        ("code", ["$ make", "cc -O2 -c main.c", "cc -O2 -c util.c", "cc -o app main.o util.o",
                  "$ ./app --version", "app 2.3.1"], True),
    ]),
    ("slide-title", "slide", ARTICLE, [
        ("h", 1, "Roadmap 2027"),
        ("ul", ["- Faster search", "- Offline mode", "- New mobile app"]),
        ("drop", "12"),
    ]),
    ("slide-numbers", "slide", ARTICLE, [
        ("h", 1, "Results"),
        ("p", ["Customer visits grew by a third."]),
        ("ol", ["1. More stores", "2. Longer hours", "3. Better prices"]),
        ("drop", "Confidential"),
    ]),
    ("two-column-news", "two-column", TWO, ([
        ("h", 2, "Local news"),
        ("p", ["The library extends its", "opening hours to ten at", "night from next week."]),
    ], [
        ("h", 2, "Weather"),
        ("p", ["Sunny with a light wind,", "rising to 24 degrees in", "the afternoon."]),
    ])),
    ("two-column-paper", "two-column", TWO, ([
        ("h", 2, "1 Introduction"),
        ("p", ["Small models can sort", "text into blocks when", "their answers are checked."]),
    ], [
        ("h", 2, "2 Method"),
        ("p", ["We rendered forty screens", "and compared the blocks", "with the markup."]),
    ])),
    ("recipe", "article", ARTICLE, [
        ("h", 1, "Tomato soup"),
        ("h", 2, "Ingredients"),
        ("ul", ["- 6 ripe tomatoes", "- 1 onion", "- 2 cloves of garlic", "- 1 litre of stock"]),
        ("h", 2, "Method"),
        ("ol", ["1. Chop the onion and garlic.", "2. Fry them for five minutes.",
                "3. Add the tomatoes and stock."]),
    ]),
    ("faq", "article", ARTICLE, [
        ("h", 2, "How do I reset my password?"),
        ("p", ["Open the sign-in page and choose Forgot password."]),
        ("h", 2, "Can I change my user name?"),
        ("p", ["Yes, once a year from the account page."]),
    ]),
    ("invoice-lines", "table", ARTICLE, [
        ("h", 1, "Invoice 2026-118"),
        ("table", [["Item", "Qty", "Price"], ["Desk lamp", "2", "39.00"], ["Cable set", "1", "12.50"]],
         True),
        ("p", ["Total due: 90.50 by 31 January."]),
    ]),
    ("changelog", "article", ARTICLE, [
        ("h", 1, "Changelog"),
        ("h", 2, "Version 1.4"),
        ("ul", ["- Export to CSV", "- Dark theme"]),
        ("h", 2, "Version 1.3"),
        ("ul", ["- Faster start-up", "- Fixed the crash on close"]),
    ]),
    ("error-dialog", "settings", ARTICLE, [
        ("h", 2, "Could not save the file"),
        ("p", ["The disk is full. Free some space and try again."]),
        ("drop", "OK"),
    ]),
    ("readme-mixed", "code", ARTICLE, [
        ("h", 1, "quickcsv"),
        ("p", ["A tiny library that reads CSV files into rows."]),
        ("h", 2, "Usage"),
        ("code", ["import quickcsv", "rows = quickcsv.read(\"data.csv\")"], True),
        ("p", ["Each row is a list of strings."]),
    ]),
    ("quote-caption", "caption", ARTICLE, [
        ("p", ["The best way to predict the future is to",
               "invent it."]),
        ("caption", ["Alan Kay, 1971"]),
    ]),
    ("long-paragraphs", "article", ARTICLE, [
        ("h", 1, "A short history of maps"),
        ("p", ["The oldest known maps were scratched into clay",
               "tablets and showed fields, rivers and the roads",
               "between towns."]),
        ("p", ["Printed maps spread in the fifteenth century",
               "and made travel planning possible for many."]),
        ("p", ["Today most maps live on phones."]),
    ]),
    ("agenda", "article", ARTICLE, [
        ("h", 1, "Board meeting"),
        ("table", [["Time", "Topic"], ["10:00", "Welcome"], ["10:15", "Budget"], ["11:00", "Hiring plan"]],
         False),
        ("drop", "Draft - do not forward"),
    ]),
    ("shopping-cart", "settings", ARTICLE, [
        ("h", 2, "Your cart"),
        ("table", [["Running shoes", "89.00"], ["Socks", "9.00"], ["Total", "98.00"]], False),
        ("drop", "Checkout"),
    ]),
    ("notes-ordered-long", "article", ARTICLE, [
        ("h", 2, "Steps to file a claim"),
        ("ol", ["1. Take photos of the damage.", "2. Fill in the claim form.",
                "3. Attach the receipts.", "4. Send everything to the insurer.",
                "5. Wait for the assessor to call."]),
    ]),
    ("forum-post", "chat", ARTICLE, [
        ("h", 2, "Battery drains overnight"),
        ("p", ["posted by kerry_w"]),
        ("p", ["Since the last update my laptop loses half of",
               "its charge while it sleeps. Anyone else?"]),
        ("drop", "Reply   Quote   Report"),
    ]),
    ("terms", "article", ARTICLE, [
        ("h", 1, "Terms of use"),
        ("h", 3, "1. Accounts"),
        ("p", ["You are responsible for keeping your password",
               "safe."]),
        ("h", 3, "2. Payments"),
        ("p", ["Fees are charged at the start of each month."]),
        ("drop", "Last updated 3 March 2026"),
    ]),
]
