#!/usr/bin/env python3
"""Rewrites tools/domain-table.txt from a list of top-level domains and their WHOIS servers.

    make_domain_table.py WHOISSERVERS-JSON [TABLE]

WHOISSERVERS-JSON is the "whoisservers.json" file of the npm package whoisserver-world (used
as data only: one object per top-level domain with its "type" and "whoisServer" list). Country
names come from the Portuguese translation of the ISO 3166-1 names that the iso-codes package
installs; rows already in TABLE keep their names. Every country code and every generic domain
gets a row; one without a server keeps an empty server. The names must stay within
Windows-1252, the character set of the shipped table.
"""
import gettext
import json
import sys
import unicodedata

ISO_JSON = "/usr/share/iso-codes/json/iso_3166-1.json"

# Country codes that ISO 3166-1 does not list under the same letters.
SPECIAL_NAMES = {
    "ac": "Ilha de Ascensão",
    "eu": "União Europeia",
    "su": "União Soviética (antiga)",
    "uk": "Reino Unido",
}

# International country codes whose server no two-letter code shares, and their countries.
IDN_COUNTRIES = {
    "xn--54b7fta0cc": "bd", "xn--90ae": "bg", "xn--clchc0ea0b2g2a9gcd": "sg", "xn--j1amh": "ua",
    "xn--mgbai9azgqp6j": "pk", "xn--mgbayh7gpa": "jo", "xn--mgbc0a9azcg": "ma",
    "xn--mgbcpq6gpa1a": "bh", "xn--mgbpl2fh": "sd", "xn--node": "ge", "xn--qxam": "gr",
    "xn--wgbh1c": "eg", "xn--yfro4i67o": "sg",
}

KIND_NAMES = {
    "generic": "genérico",
    "sponsored": "patrocinado",
    "restricted-generic": "genérico restrito",
    "infrastructure": "infraestrutura",
}

HEADER = """\
# The domain table that the domain-owner lookup uses, in plain text. Each line: name;code;server
# (the country or registry name, the last label of a domain, the WHOIS server that answers for
# it; an empty server when the domain has none). qor-domain-table enciphers this file into
# data/Conf/domain.txt, which the program ships (build the target qor-update-domain-table after
# an edit). tools/make_domain_table.py rewrites it from the "whoisservers.json" data of the npm
# package whoisserver-world (ISC licence), with the Portuguese country names of iso-codes.
"""


def windows1252(text):
    """The text with every character Windows-1252 lacks spelled without its accents."""
    try:
        text.encode("cp1252")
        return text
    except UnicodeEncodeError:
        plain = unicodedata.normalize("NFKD", text)
        return "".join(c for c in plain if c.encode("cp1252", "ignore"))


def read_table(path):
    rows = {}
    order = []
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if not line or line.startswith("#"):
                    continue
                name, code, server = (line.split(";") + ["", ""])[:3]
                rows[code] = (name, server)
                order.append(code)
    except FileNotFoundError:
        pass
    return rows, order


def country_names():
    translation = gettext.translation("iso_3166-1", localedir="/usr/share/locale",
                                      languages=["pt_BR", "pt"])
    with open(ISO_JSON, encoding="utf-8") as f:
        countries = json.load(f)["3166-1"]
    names = {}
    for c in countries:
        english = c.get("common_name") or c["name"]
        names[c["alpha_2"].lower()] = translation.gettext(c["name"]) or english
    return names


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    table_path = sys.argv[2] if len(sys.argv) == 3 else "tools/domain-table.txt"
    with open(sys.argv[1], encoding="utf-8") as f:
        domains = json.load(f)
    old, old_order = read_table(table_path)
    names = country_names()

    servers = {}
    for tld, entry in domains.items():
        tld = tld.lower()
        if not entry or not all(c.isalnum() or c == "-" for c in tld):
            continue
        listed = entry.get("whoisServer") or []
        servers[tld] = (entry.get("type", "generic"), listed[0].strip().lower() if listed else "")

    # An international country code is named after the country whose code shares its server.
    by_server = {}
    for t, (k, s) in sorted(servers.items()):
        if k == "cctld" and len(t) == 2 and s and (t in names or s not in by_server):
            by_server[s] = t

    def name_of(tld, kind, server):
        if tld in old:
            return old[tld][0]
        if kind == "cctld":
            if len(tld) == 2:
                return SPECIAL_NAMES.get(tld) or names.get(tld) or tld.upper()
            twin = IDN_COUNTRIES.get(tld) or by_server.get(server)
            if twin:
                return name_of(twin, "cctld", server) + " (nome internacional)"
            return "País (nome internacional)"
        return "%s (%s)" % (tld, KIND_NAMES.get(kind, "genérico"))

    rows = []
    for code in old_order:
        if code in servers:
            kind, server = servers[code]
            rows.append((old[code][0], code, server))
        else:
            rows.append((old[code][0], code, old[code][1]))
    taken = set(old_order)
    countries = sorted((t for t, (k, _) in servers.items() if k == "cctld" and t not in taken),
                       key=lambda t: (t.startswith("xn--"), name_of(t, "cctld", servers[t][1])))
    generics = sorted(t for t, (k, _) in servers.items() if k != "cctld" and t not in taken)
    for tld in countries + generics:
        kind, server = servers[tld]
        rows.append((name_of(tld, kind, server), tld, server))

    with open(table_path, "w", encoding="utf-8", newline="\n") as f:
        f.write(HEADER)
        for name, code, server in rows:
            f.write("%s;%s;%s\n" % (windows1252(name).replace(";", ","), code, server))
    print("%d rows" % len(rows))


if __name__ == "__main__":
    main()
