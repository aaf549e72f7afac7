#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Abacore developers
# SPDX-License-Identifier: GPL-3.0-or-later

"""Reads the resources back out of the built abacore.exe, as Windows finds them (the PE file's
resource directory), and checks what Windows users rely on:

- the manifest (resource 1 of type 24): run as invoker, common controls 6, Windows 7 to 11,
  per-monitor DPI awareness (version 2, then version 1);
- the version block (type 16): version 1.0 in the fixed part, product name, description,
  version texts and a copyright line in the U.S. English string table;
- the icon 103 (an icon group, type 14): images of 16, 32 and 48 pixels, each present.

    exe_resources.py EXE
"""

import struct
import sys
import xml.etree.ElementTree as ElementTree

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def resources(path):
    """{(type, name): bytes} of every resource (the first language of each)."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:2] == b"MZ", f"{path} is no executable")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    check(data[pe:pe + 4] == b"PE\0\0", f"{path} has no PE header")
    section_count, optional_size = struct.unpack_from("<H", data, pe + 6)[0], \
        struct.unpack_from("<H", data, pe + 20)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    resource_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
    check(resource_rva, "the executable has no resources")
    sections = [struct.unpack_from("<8sIIII", data, optional + optional_size + 40 * i)
                for i in range(section_count)]

    def offset_of(rva):
        for _, virtual_size, address, raw_size, raw_pointer in sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw_pointer + rva - address
        raise Failure(f"address 0x{rva:x} lies in no section")

    base = offset_of(resource_rva)
    found = {}

    def walk(table, path):
        named, numbered = struct.unpack_from("<HH", data, base + table + 12)
        for i in range(named + numbered):
            name, value = struct.unpack_from("<II", data, base + table + 16 + 8 * i)
            if name & 0x80000000:
                length = struct.unpack_from("<H", data, base + (name & 0x7FFFFFFF))[0]
                start = base + (name & 0x7FFFFFFF) + 2
                name = data[start:start + 2 * length].decode("utf-16-le")
            if value & 0x80000000:
                walk(value & 0x7FFFFFFF, path + [name])
            else:
                rva, size = struct.unpack_from("<II", data, base + value)
                key = tuple(path[:2])
                if key not in found:
                    found[key] = data[offset_of(rva):offset_of(rva) + size]

    walk(0, [])
    return found


NS = {"asm1": "urn:schemas-microsoft-com:asm.v1", "asm3": "urn:schemas-microsoft-com:asm.v3",
      "compat": "urn:schemas-microsoft-com:compatibility.v1",
      "ws2005": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
      "ws2016": "http://schemas.microsoft.com/SMI/2016/WindowsSettings"}
WINDOWS_7_TO_11 = {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                   "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}


def check_manifest(found):
    check((RT_MANIFEST, 1) in found, "no manifest (resource 1 of type 24)")
    root = ElementTree.fromstring(found[(RT_MANIFEST, 1)])
    level = root.find(".//asm3:requestedExecutionLevel", NS)
    check(level is not None and level.get("level") == "asInvoker" and
          level.get("uiAccess") == "false", "the manifest does not run the program as invoker")
    controls = [a for a in root.findall(".//asm1:dependentAssembly/asm1:assemblyIdentity", NS)
                if a.get("name") == "Microsoft.Windows.Common-Controls"]
    check(controls and controls[0].get("version") == "6.0.0.0" and
          controls[0].get("publicKeyToken") == "6595b64144ccf1df",
          "the manifest does not ask for common controls 6")
    systems = {s.get("Id") for s in root.findall(".//compat:supportedOS", NS)}
    check(systems == WINDOWS_7_TO_11, f"supported systems {sorted(systems)}")
    awareness = root.find(".//ws2016:dpiAwareness", NS)
    check(awareness is not None and
          [w.strip() for w in awareness.text.split(",")] == ["PerMonitorV2", "PerMonitor"],
          "the manifest is not per-monitor DPI aware (PerMonitorV2, PerMonitor)")
    aware = root.find(".//ws2005:dpiAware", NS)
    check(aware is not None and aware.text.strip() == "true/pm",
          "no dpiAware true/pm for Windows 8.1 and earlier")


def version_blocks(data, at=0):
    """One VS_VERSIONINFO-style block at `at`: (key, value bytes, children, end)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if kind == 1 else value_length
    value = data[value_at:value_at + value_size]
    children, child = [], (value_at + value_size + 3) & ~3
    while child < end:
        block = version_blocks(data, child)
        children.append(block)
        child = (block[3] + 3) & ~3
    return key, value, children, end


def check_version(found):
    check((RT_VERSION, 1) in found, "no version block (resource 1 of type 16)")
    key, value, children, _ = version_blocks(found[(RT_VERSION, 1)])
    check(key == "VS_VERSION_INFO", f"version block named {key!r}")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", value)
    check(signature == 0xFEEF04BD, "no fixed version information")
    check((file_ms, file_ls, product_ms, product_ls) == (0x10000, 0, 0x10000, 0),
          f"file and product version {file_ms:x}.{file_ls:x} {product_ms:x}.{product_ls:x}, "
          "expected 1.0.0.0")
    tables = [c for c in children if c[0] == "StringFileInfo"]
    check(tables and tables[0][2] and tables[0][2][0][0] == "040904B0",
          "no U.S. English string table")
    strings = {k: v.decode("utf-16-le").rstrip("\0") for k, v, _, _ in tables[0][2][0][2]}
    expected = {"ProductName": "Abacore", "ProductVersion": "1.0", "FileVersion": "1.0",
                "OriginalFilename": "abacore.exe"}
    for name, text in expected.items():
        check(strings.get(name) == text, f"{name} is {strings.get(name)!r}, expected {text!r}")
    check("TI-85" in strings.get("FileDescription", ""),
          f"description {strings.get('FileDescription')!r}")
    check(strings.get("LegalCopyright", "").startswith("Copyright") and
          "Abacore" in strings["LegalCopyright"], f"copyright {strings.get('LegalCopyright')!r}")
    translations = [c for c in children if c[0] == "VarFileInfo"]
    check(translations and struct.unpack_from("<HH", translations[0][2][0][1]) == (0x409, 1200),
          "no translation entry for U.S. English, Unicode")


def check_icon(found):
    check((RT_GROUP_ICON, 103) in found, "no icon 103 (an icon group of type 14)")
    group = found[(RT_GROUP_ICON, 103)]
    reserved, kind, count = struct.unpack_from("<HHH", group)
    check(reserved == 0 and kind == 1, "icon 103 is no icon group")
    sizes = []
    for i in range(count):
        width, height, _, _, _, bits, size, image = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        width, height = width or 256, height or 256
        check(width == height, f"icon image {i} is {width} x {height}")
        check((RT_ICON, image) in found and len(found[(RT_ICON, image)]) == size,
              f"the {width}-pixel image (icon resource {image}) is missing")
        sizes.append(width)
    check({16, 32, 48} <= set(sizes), f"icon 103 has images of {sorted(sizes)} pixels")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        found = resources(sys.argv[1])
        check_manifest(found)
        check_version(found)
        check_icon(found)
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    print("manifest, version block and icon 103 present:",
          ", ".join(f"{t}/{n}" for t, n in sorted(found, key=str)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
