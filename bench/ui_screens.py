#!/usr/bin/env python3
"""Renders screenshots of ordinary application UI text with ImageMagick, with ground truth.

Usage: ui_screens.py OUT_DIR

Writes OUT_DIR/NAME.png and OUT_DIR/NAME.txt (one ground-truth line per rendered line) for
a few screens: a light settings page at 800x600, a mixed light/dark window at 1920x1080 and
a dark list view at 1280x720. Needs ImageMagick's `convert` and the DejaVu fonts.
"""
import os
import subprocess
import sys

FONT = "DejaVu-Sans"
BOLD = "DejaVu-Sans-Bold"
MONO = "DejaVu-Sans-Mono"


class Screen:
    def __init__(self, name, width, height, background):
        self.name = name
        self.width = width
        self.height = height
        self.args = ["-size", f"{width}x{height}", f"xc:{background}"]
        self.lines = []

    def rect(self, x, y, w, h, colour):
        self.args += ["-fill", colour, "-draw", f"rectangle {x},{y} {x + w - 1},{y + h - 1}"]

    def text(self, x, y, text, colour="#202124", size=14, font=FONT):
        # y is the baseline, as ImageMagick's -annotate takes it.
        self.args += ["-font", font, "-pointsize", str(size), "-fill", colour,
                      "-annotate", f"+{x}+{y}", text]
        self.lines.append(text)

    def write(self, out_dir):
        png = os.path.join(out_dir, self.name + ".png")
        subprocess.run(["convert", *self.args, "-alpha", "off", "-depth", "8", png], check=True)
        with open(os.path.join(out_dir, self.name + ".txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(self.lines) + "\n")


def settings_800():
    s = Screen("settings-800x600", 800, 600, "#ffffff")
    s.rect(0, 0, 800, 32, "#2d2f33")
    s.text(12, 21, "Account settings", "#f1f3f4", 13)
    s.rect(0, 32, 800, 26, "#f1f3f4")
    s.text(12, 50, "File    Edit    View    Window    Help", "#202124", 12)
    s.rect(0, 58, 200, 512, "#f6f7f9")
    for i, item in enumerate(["General", "Appearance", "Notifications", "Privacy and security",
                              "Keyboard shortcuts", "Downloads", "Accessibility"]):
        s.text(20, 96 + i * 34, item, "#3c4043", 13)
    s.text(232, 104, "Notifications", "#202124", 22, BOLD)
    s.text(232, 140, "Choose how you want to be told about new messages and updates.")
    s.text(232, 162, "Changes apply to every device signed in to this account.")
    s.text(232, 206, "Show a preview of each message", "#202124", 14)
    s.text(232, 236, "Play a sound when a message arrives", "#202124", 14)
    s.text(232, 266, "Send a summary by email every Monday at 9:00", "#202124", 14)
    s.text(232, 320, "Quiet hours", "#202124", 16, BOLD)
    s.text(232, 350, "From 22:00 to 07:30, notifications are held until the morning.")
    s.rect(232, 400, 140, 36, "#1a73e8")
    s.text(252, 423, "Save changes", "#ffffff", 14)
    s.text(400, 423, "Cancel", "#1a73e8", 14)
    s.rect(0, 570, 800, 30, "#e8eaed")
    s.text(12, 590, "Last synced 5 minutes ago", "#5f6368", 12)
    return s


def editor_1920():
    s = Screen("editor-1920x1080", 1920, 1080, "#ffffff")
    s.rect(0, 0, 1920, 36, "#1f2023")
    s.text(16, 24, "report-2024.md - Notes", "#e8eaed", 14)
    s.rect(0, 36, 320, 1044, "#26282c")
    files = ["README.md", "budget.csv", "meeting-notes.txt", "report-2024.md", "roadmap.md",
             "team-contacts.vcf", "invoice-0042.pdf"]
    for i, name in enumerate(files):
        s.text(24, 84 + i * 32, name, "#d7dae0", 15)
    s.text(380, 110, "Quarterly report", "#202124", 30, BOLD)
    body = [
        "Revenue grew by 12 percent compared with the previous quarter.",
        "Most of the growth came from the new subscription plans in Europe.",
        "Support tickets fell to 1,340, the lowest number this year.",
        "The mobile app reached version 4.2 with offline editing.",
    ]
    for i, line in enumerate(body):
        s.text(380, 170 + i * 30, line, "#202124", 18)
    s.text(380, 330, "Next steps", "#202124", 22, BOLD)
    steps = ["1. Hire two engineers for the platform team.",
             "2. Move the billing service to the new cluster.",
             "3. Publish the updated privacy policy by 30 June."]
    for i, line in enumerate(steps):
        s.text(400, 380 + i * 30, line, "#202124", 18)
    s.rect(380, 500, 900, 150, "#f1f3f4")
    code = ["def total(items):", "    return sum(item.price for item in items)"]
    for i, line in enumerate(code):
        s.text(400, 540 + i * 28, line, "#202124", 17, MONO)
    s.rect(1500, 36, 420, 1044, "#f8f9fa")
    s.text(1530, 90, "Outline", "#202124", 18, BOLD)
    for i, item in enumerate(["Quarterly report", "Next steps", "Appendix"]):
        s.text(1530, 130 + i * 30, item, "#3c4043", 16)
    s.rect(0, 1050, 1920, 30, "#007acc")
    s.text(16, 1071, "Ln 12, Col 40    UTF-8    Markdown", "#ffffff", 13)
    return s


def inbox_1280():
    s = Screen("inbox-1280x720", 1280, 720, "#202124")
    s.text(24, 44, "Inbox", "#e8eaed", 24, BOLD)
    rows = [("Maria Lopez", "Invoice for March is ready", "10:42"),
            ("Build server", "Nightly build 1187 passed", "09:15"),
            ("Tom Becker", "Lunch on Thursday?", "Yesterday"),
            ("Calendar", "Design review moved to 3 pm", "Mon"),
            ("Support", "Your ticket 55210 was closed", "Sun")]
    for i, (sender, subject, when) in enumerate(rows):
        y = 100 + i * 64
        s.rect(16, y - 30, 1248, 56, "#2d2e31" if i % 2 == 0 else "#28292c")
        s.text(40, y, sender, "#e8eaed", 16, BOLD)
        s.text(320, y, subject, "#bdc1c6", 16)
        s.text(1120, y, when, "#9aa0a6", 14)
    s.text(40, 680, "5 conversations, 2 unread", "#9aa0a6", 13)
    return s


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: ui_screens.py OUT_DIR")
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for screen in (settings_800(), editor_1920(), inbox_1280()):
        screen.write(out_dir)
        print(os.path.join(out_dir, screen.name + ".png"))


if __name__ == "__main__":
    main()
