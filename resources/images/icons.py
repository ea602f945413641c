#!/usr/bin/env python3
"""Writes the interface's icons as SVG (24 x 24, drawn with strokes) and, where a fixed path asks for PNG,
renders them with rsvg-convert. Run it after changing a drawing; its output is committed."""
import os, subprocess, sys

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "..", "interface", "img")

S = 'fill="none" stroke="#000" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"'
F = 'fill="#000"'
icons = {
    "play": f'<path {F} d="M8 5.5v13l10.5-6.5z"/>',
    "record": f'<circle {F} cx="12" cy="12" r="6.5"/>',
    "star": f'<path {S} d="M12 3.5l2.6 5.4 5.9.8-4.3 4.1 1 5.8L12 16.8l-5.2 2.8 1-5.8-4.3-4.1 5.9-.8z"/>',
    "star-on": f'<path {F} stroke="#000" stroke-width="2" stroke-linejoin="round" d="M12 3.5l2.6 5.4 5.9.8-4.3 4.1 1 5.8L12 16.8l-5.2 2.8 1-5.8-4.3-4.1 5.9-.8z"/>',
    "download": f'<path {S} d="M12 4v11M7 10.5l5 5 5-5M5 20h14"/>',
    "info": f'<circle {S} cx="12" cy="12" r="9"/><path {S} d="M12 11v6"/><circle {F} cx="12" cy="7.6" r="1.3"/>',
    "menu": f'<path {S} d="M4 7h16M4 12h16M4 17h16"/>',
    "clock": f'<circle {S} cx="12" cy="12" r="8.5"/><path {S} d="M12 7.5V12l3 2"/>',
    "volume": f'<path {S} d="M4 9.5h3.5L12 5.5v13l-4.5-4H4z"/><path {S} d="M15.5 9a4 4 0 010 6M18 6.5a7.5 7.5 0 010 11"/>',
    "muted": f'<path {S} d="M4 9.5h3.5L12 5.5v13l-4.5-4H4z"/><path {S} d="M16 9.5l5 5M21 9.5l-5 5"/>',
    "back": f'<path {S} d="M19 12H5M11 6l-6 6 6 6"/>',
    "home": f'<path {S} d="M4 11l8-6.5 8 6.5M6.5 9.5V19h11V9.5"/>',
    "prev": f'<path {S} d="M15 5.5L8.5 12l6.5 6.5"/>',
    "next": f'<path {S} d="M9 5.5l6.5 6.5L9 18.5"/>',
    "up": f'<path {S} d="M5.5 15L12 8.5l6.5 6.5"/>',
    "close": f'<path {S} d="M6 6l12 12M18 6L6 18"/>',
    "radio": f'<rect {S} x="3.5" y="8" width="17" height="12" rx="2"/><path {S} d="M7 8l9-4.5"/><circle {S} cx="15" cy="14" r="2.8"/><path {S} d="M6.5 12.5h3M6.5 16h3"/>',
    "data": f'<path {S} d="M4 6.5h16M4 12h16M4 17.5h10"/>',
    "slideshow": f'<rect {S} x="3.5" y="5" width="17" height="14" rx="2"/><path {S} d="M3.5 16l5-5 4 4 2.5-2.5 5 4.5"/><circle {F} cx="15.5" cy="9" r="1.6"/>',
    "website": f'<circle {S} cx="12" cy="12" r="8.5"/><path {S} d="M3.5 12h17M12 3.5c3 3.2 3 13.8 0 17M12 3.5c-3 3.2-3 13.8 0 17"/>',
    "journaline": f'<rect {S} x="4" y="3.5" width="16" height="17" rx="2"/><path {S} d="M8 8h8M8 12h8M8 16h5"/>',
    "plus": f'<path {S} d="M12 5v14M5 12h14"/>',
    "edit": f'<path {S} d="M4.5 19.5l1-4L16 5a2.1 2.1 0 013 3L8.5 18.5z"/>',
    "trash": f'<path {S} d="M5 7h14M10 7V4.5h4V7M7 7l1 12.5h8L17 7"/>',
    "enlarge": f'<path {S} d="M4.5 9.5v-5h5M19.5 9.5v-5h-5M4.5 14.5v5h5M19.5 14.5v5h-5"/>',
    "link": f'<path {S} d="M14 4.5h5.5V10M19.5 4.5L11 13M17 14v5.5H4.5V7H10"/>',
    "prev-track": f'<path {F} d="M6 5h2.5v14H6zM20 5.5v13L9.5 12z"/>',
    "next-track": f'<path {F} d="M15.5 5H18v14h-2.5zM4 5.5v13L14.5 12z"/>',
    "settings": f'<circle {S} cx="12" cy="12" r="3"/><path {S} d="M12 2.8v2.7M12 18.5v2.7M2.8 12h2.7M18.5 12h2.7M5.5 5.5l1.9 1.9M16.6 16.6l1.9 1.9M5.5 18.5l1.9-1.9M16.6 7.4l1.9-1.9"/>',
    "folder": f'<path {S} d="M3.5 7V18.5h17V8.5h-8.5L10 5.5H3.5z"/>',
    "languages": f'<path {S} d="M4 6h9M8.5 4v2M6 6c1 4 3.5 6.5 6.5 7.5M11 6c-1 4-3.5 7-6.5 8M13 20l3.5-8.5L20 20M14.2 17h4.6"/>',
    "feedback": f'<path {S} d="M4 5h16v11H10l-4.5 3.5V16H4z"/>',
    "copyright": f'<circle {S} cx="12" cy="12" r="8.5"/><path {S} d="M14.8 9.5a3.5 3.5 0 100 5"/>',
    "quit": f'<path {S} d="M12 3.5v8M7 6.5a7 7 0 1010 0"/>',
    "selected": f'<path {S} d="M5 12.5l4.5 4.5L19 7.5"/>',
    "sort": f'<path {S} d="M7 4.5v15M3.5 16L7 19.5 10.5 16M14 6h6.5M14 11h5M14 16h3.5"/>',
}

def svg(body, color="#000"):
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24">'
            + body.replace("#000", color) + "</svg>\n")

def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)

def png(svg_path, png_path, size):
    os.makedirs(os.path.dirname(png_path), exist_ok=True)
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", png_path, svg_path], check=True)

for name, body in icons.items():
    write(os.path.join(out, "icons", name + ".svg"), svg(body))

# The pages use the drawings from the style sheet, as data, so that no icon is a request of its own.
def data_url(text):
    return "data:image/svg+xml," + "".join(c if c.isalnum() or c in " =/:.-,_" else "%%%02X" % ord(c) for c in text.strip())
classes = {name: ".i-" + name for name in icons}
classes["play"] += ", .mplaypause"
classes["prev-track"] = ".mprevtrack"
classes["next-track"] = ".mnexttrack"
with open(os.path.join(here, "..", "style", "15-icons.css"), "w") as f:
    f.write("/* Written by resources/images/icons.py from its drawings. */\n")
    for name in icons:
        f.write('%s { --icon: url("%s"); }\n' % (classes[name], data_url(svg(icons[name]))))

# The tray menu's icons, in the menu's own dark grey.
menu = {"service_selection": "radio", "sort_selection": "sort", "scheduler": "clock", "recording_directory": "folder",
        "languages": "languages", "settings": "settings", "muted": "muted", "unmuted": "volume", "feedback": "feedback",
        "copyright": "copyright", "quit_app": "quit", "selected": "selected"}
tmp = os.path.join(here, "build-tmp")
for png_name, icon in menu.items():
    source = os.path.join(tmp, png_name + ".svg")
    write(source, svg(icons[icon], "#333a44"))
    png(source, os.path.join(out, "icons", "contextmenu", png_name + ".png"), 16)

# Flags for the language menu, drawn plainly.
flags = {
    "de": '<rect width="24" height="6" y="3" fill="#000"/><rect width="24" height="6" y="9" fill="#d00"/><rect width="24" height="6" y="15" fill="#fc0"/>',
    "us": ''.join(f'<rect width="24" height="1.4" y="{3 + i * 1.385:.3f}" fill="{"#b22234" if i % 2 == 0 else "#fff"}"/>' for i in range(13))
          + '<rect width="10" height="7.3" y="3" fill="#3c3b6e"/>',
}
for code, body in flags.items():
    source = os.path.join(tmp, "flag-" + code + ".svg")
    write(source, '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" width="24" height="24">' + body + "</svg>\n")
    png(source, os.path.join(out, "icons", "flags", "png", code + ".png"), 16)

# Previews of data services: 160 x 120 cards with the kind's icon.
previews = {"sls": ("slideshow", "#0b5cad"), "bws": ("website", "#1e6e35"), "journaline": ("journaline", "#8a5a00"), "na": ("clock", "#7a808a")}
for name, (icon, color) in previews.items():
    body = icons[icon].replace("#000", "#fff")
    source = os.path.join(tmp, "preview-" + name + ".svg")
    write(source, '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 160 120" width="160" height="120">'
          f'<rect width="160" height="120" rx="10" fill="{color}"/>'
          f'<g transform="translate(56 36) scale(2)">{body}</g></svg>\n')
    subprocess.run(["rsvg-convert", "-w", "160", "-h", "120", "-o", os.path.join(out, "preview", name + ".png"), source], check=True)

for name in os.listdir(tmp):
    os.remove(os.path.join(tmp, name))
os.rmdir(tmp)
