#!/usr/bin/env python3
"""Validation of a JSON document against a JSON Schema (draft 2020-12).

The checks here cover the keywords that meldor's schemas use, and a schema
that uses any other keyword is refused, so that none is silently ignored.
Where the Python module jsonschema is installed, the document is checked by
it as well.

    json_schema.py SCHEMA DOCUMENT...

Prints one line per fault and exits 1 when there is one.
"""
import json
import re
import sys

KNOWN = {"$schema", "$id", "$defs", "$ref", "title", "description", "type", "required",
         "properties", "additionalProperties", "items", "enum", "const", "minimum", "maximum",
         "minItems", "oneOf", "pattern", "minLength", "maxLength"}

TYPES = {
    "object": lambda v: isinstance(v, dict),
    "array": lambda v: isinstance(v, list),
    "string": lambda v: isinstance(v, str),
    "integer": lambda v: isinstance(v, int) and not isinstance(v, bool),
    "boolean": lambda v: isinstance(v, bool),
}


def unknown_keywords(schema, path="#"):
    """The keywords of `schema` that this validator does not know."""
    found = []
    if isinstance(schema, dict):
        for key, value in schema.items():
            if key not in KNOWN:
                found.append("%s/%s" % (path, key))
            if key in ("properties", "$defs"):
                for name, sub in value.items():
                    found += unknown_keywords(sub, "%s/%s/%s" % (path, key, name))
            elif key in ("items", "additionalProperties") and isinstance(value, dict):
                found += unknown_keywords(value, "%s/%s" % (path, key))
            elif key == "oneOf":
                for i, sub in enumerate(value):
                    found += unknown_keywords(sub, "%s/oneOf/%d" % (path, i))
    return found


def resolve(root, reference):
    node = root
    for part in reference.lstrip("#/").split("/"):
        node = node[part]
    return node


def errors(root, schema, value, where="$"):
    """The faults of `value` against `schema`, as texts."""
    if "$ref" in schema:
        found = errors(root, resolve(root, schema["$ref"]), value, where)
        rest = {k: v for k, v in schema.items() if k != "$ref"}
        return found + errors(root, rest, value, where)
    found = []
    kind = schema.get("type")
    if kind is not None and not TYPES[kind](value):
        return ["%s: not of type %s" % (where, kind)]
    if "enum" in schema and value not in schema["enum"]:
        found.append("%s: %r is none of %r" % (where, value, schema["enum"]))
    if "const" in schema and value != schema["const"]:
        found.append("%s: %r is not %r" % (where, value, schema["const"]))
    if "minimum" in schema and isinstance(value, int) and value < schema["minimum"]:
        found.append("%s: %r is below %r" % (where, value, schema["minimum"]))
    if "maximum" in schema and isinstance(value, int) and value > schema["maximum"]:
        found.append("%s: %r is above %r" % (where, value, schema["maximum"]))
    if isinstance(value, str):
        if "pattern" in schema and not re.search(schema["pattern"], value):
            found.append("%s: %r does not match %r" % (where, value, schema["pattern"]))
        if len(value) < schema.get("minLength", 0):
            found.append("%s: %r is shorter than %d" % (where, value, schema["minLength"]))
        if "maxLength" in schema and len(value) > schema["maxLength"]:
            found.append("%s: %r is longer than %d" % (where, value, schema["maxLength"]))
    if isinstance(value, dict):
        for name in schema.get("required", []):
            if name not in value:
                found.append("%s: %s is missing" % (where, name))
        properties = schema.get("properties", {})
        extra = schema.get("additionalProperties", True)
        for name, item in value.items():
            if name in properties:
                found += errors(root, properties[name], item, "%s.%s" % (where, name))
            elif extra is False:
                found.append("%s: %s is not allowed" % (where, name))
            elif isinstance(extra, dict):
                found += errors(root, extra, item, "%s.%s" % (where, name))
    if isinstance(value, list):
        if len(value) < schema.get("minItems", 0):
            found.append("%s: fewer than %d items" % (where, schema["minItems"]))
        if "items" in schema:
            for i, item in enumerate(value):
                found += errors(root, schema["items"], item, "%s[%d]" % (where, i))
    if "oneOf" in schema:
        matching = sum(1 for sub in schema["oneOf"] if not errors(root, sub, value, where))
        if matching != 1:
            found.append("%s: matches %d of the oneOf schemas, not 1" % (where, matching))
    return found


def validate(schema, document):
    """All faults of `document`, by this validator and by jsonschema if there."""
    found = errors(schema, schema, document)
    try:
        import jsonschema
    except ImportError:
        return found
    validator = jsonschema.Draft202012Validator(schema)
    return found + ["jsonschema: %s" % e.message for e in validator.iter_errors(document)]


def main():
    with open(sys.argv[1], encoding="utf-8") as file:
        schema = json.load(file)
    faults = ["the schema uses %s, which this validator does not check" % k
              for k in unknown_keywords(schema)]
    for path in sys.argv[2:]:
        with open(path, encoding="utf-8") as file:
            faults += ["%s: %s" % (path, f) for f in validate(schema, json.load(file))]
    for fault in faults:
        print("FAIL: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
