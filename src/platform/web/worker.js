// The worker's side of tallyvane.html, after the program's own script
// (TallyvaneModule). One worker makes one run: the page starts a fresh
// worker for every user log.
//
// From the page: {type: "run", log, template} (ArrayBuffers), then
// {type: "key", code} for each PC key code typed.
// To the page: {type: "glyphs", glyphs} (the code page 437 glyphs, 256
// strings), {type: "frame", page, cursor} (the 4,000-byte text page) while
// the run goes on, {type: "end", code, message, picture, table, complete}
// once, then {type: "table", preview, csv} with what the table holds.
"use strict";

let program = null;
const keysTyped = [];  // typed before the program was ready

self.onmessage = (event) => {
  const message = event.data;
  if (message.type === "run") {
    startRun(message.log, message.template);
  } else if (message.type === "key") {
    if (program) {
      program._tallyvane_key(message.code);
    } else {
      keysTyped.push(message.code);
    }
  }
};

// A pointer as the program returns it: a 32-bit number that JavaScript
// reads as signed, negative from 2 GiB up.
const address = (pointer) => pointer >>> 0;

function withName(module, name, action) {
  const bytes = new TextEncoder().encode(name + "\0");
  const at = address(module._malloc(bytes.length));
  module.HEAPU8.set(bytes, at);
  const result = action(at);
  module._free(at);
  return result;
}

// Copies `bytes` into the in-memory file `name`; false when memory ran out.
function putFile(module, name, bytes) {
  const file = withName(module, name, (at) => module._tallyvane_make_file(at));
  if (file < 0) return false;
  const chunk = module._tallyvane_chunk_bytes();
  for (let start = 0; start < bytes.length; start += chunk) {
    const at = address(module._tallyvane_file_chunk(file, start / chunk));
    if (at === 0) return false;
    module.HEAPU8.set(bytes.subarray(start, Math.min(start + chunk, bytes.length)), at);
  }
  module._tallyvane_set_file_size(file, bytes.length);
  return true;
}

// The in-memory file `name` as views of its chunks, or null when the run
// never created it.
function fileViews(module, name) {
  const file = withName(module, name, (at) => module._tallyvane_find_file(at));
  if (file < 0) return null;
  const size = module._tallyvane_file_size(file);
  const chunk = module._tallyvane_chunk_bytes();
  const views = [];
  for (let start = 0; start < size; start += chunk) {
    const at = address(module._tallyvane_file_chunk(file, start / chunk));
    views.push(module.HEAPU8.subarray(at, at + Math.min(chunk, size - start)));
  }
  return {views, size};
}

async function startRun(log, template) {
  let glyphs = null;
  const module = await TallyvaneModule({
    print: () => {},
    printErr: () => {},
    tallyvaneFrame(page, column, row, visible) {
      self.postMessage({type: "frame", page, cursor: {column, row, visible}}, [page.buffer]);
    },
    tallyvaneEnd(code, message, picture) {
      finishRun(module, glyphs, code, message, picture);
    },
  });
  glyphs = [];
  for (let code = 0; code < 256; ++code) glyphs.push(module.UTF8ToString(address(module._tallyvane_glyph(code))));
  self.postMessage({type: "glyphs", glyphs});
  if (!putFile(module, "UL_BLANK.DBF", new Uint8Array(template)) ||
      !putFile(module, "USERLOG.BBS", new Uint8Array(log))) {
    self.postMessage({type: "no-memory"});
    return;
  }
  log = null;
  program = module;
  for (const code of keysTyped) module._tallyvane_key(code);
  keysTyped.length = 0;
  module.callMain([]);
}

function finishRun(module, glyphs, code, message, picture) {
  const table = fileViews(module, "USERLOG.DBF");
  const blob = table ? new Blob(table.views, {type: "application/octet-stream"}) : null;
  self.postMessage({type: "end", code, message, picture, table: blob, complete: code === 0});
  if (!table) return;
  // After the end: the program is done with its memory, and the table's
  // views stay valid while this reads them.
  const reader = new TableReader(table.views, table.size, glyphs);
  self.postMessage({type: "table", preview: reader.preview(200), csv: reader.csv()});
}

// ---------------------------------------------------------------------------
// The table as values, read from the table's own header: its field
// descriptors (name, type, width) are the ones the template carries, made
// from the program's one field table. C fields are text (code page 437, the
// trailing blanks and NULs dropped), and those named DAT... hold dates as
// CCYYMMDD; N fields are numbers; L fields are logicals.

const kHeaderTerminator = 0x0d;

class TableReader {
  constructor(views, size, glyphs) {
    this.views = views;
    this.size = size;
    this.chunk = views.length > 0 ? views[0].length : 1;
    // Code page 437 as text: ASCII below 80h, the program's glyphs above
    // (the control codes stay control codes, as in any reader's decoding).
    this.decode = [];
    for (let code = 0; code < 256; ++code) {
      this.decode.push(code < 0x80 ? String.fromCharCode(code) : glyphs[code]);
    }
    const head = this.bytes(0, 32);
    const word = (at) => head[at] | (head[at + 1] << 8);
    this.recordCount = (head[4] | (head[5] << 8) | (head[6] << 16)) + head[7] * 0x1000000;
    this.headerLength = word(8);
    this.recordLength = word(10);
    this.fields = [];
    let position = 1;  // behind the deletion flag
    for (let at = 32; at + 32 <= this.headerLength; at += 32) {
      const descriptor = this.bytes(at, 32);
      if (descriptor[0] === kHeaderTerminator) break;
      let name = "";
      for (let i = 0; i < 11 && descriptor[i] !== 0; ++i) name += String.fromCharCode(descriptor[i]);
      const type = String.fromCharCode(descriptor[11]);
      const width = descriptor[16];
      const kind = type === "N" ? "number" : type === "L" ? "logical" : name.startsWith("DAT") ? "date" : "text";
      this.fields.push({name, type, width, kind, position});
      position += width;
    }
    const whole = this.recordLength > 0 ? Math.floor(Math.max(0, size - this.headerLength) / this.recordLength) : 0;
    this.rows = Math.min(this.recordCount, whole);
  }

  // `count` bytes from `at`, across the chunks.
  bytes(at, count) {
    const out = new Uint8Array(count);
    for (let done = 0; done < count && at + done < this.size;) {
      const view = this.views[Math.floor((at + done) / this.chunk)];
      const offset = (at + done) % this.chunk;
      const piece = Math.min(count - done, view.length - offset);
      out.set(view.subarray(offset, offset + piece), done);
      done += piece;
    }
    return out;
  }

  text(record, field) {
    let end = field.position + field.width;
    while (end > field.position && (record[end - 1] === 0x20 || record[end - 1] === 0)) --end;
    let text = "";
    for (let i = field.position; i < end; ++i) text += this.decode[record[i]];
    return text;
  }

  // A field's value: a string, a number, true or false, a date as
  // {date: "CCYY-MM-DD"}, or null for an empty number or logical.
  value(record, field) {
    const text = this.text(record, field);
    switch (field.kind) {
      case "number": {
        const trimmed = text.trim();
        if (trimmed === "") return null;
        return Number.isNaN(Number(trimmed)) ? trimmed : Number(trimmed);
      }
      case "logical": {
        const letter = text.trim().toUpperCase();
        if (letter === "T" || letter === "Y") return true;
        if (letter === "F" || letter === "N") return false;
        return null;
      }
      case "date":
        return isCalendarDate(text) ? {date: `${text.slice(0, 4)}-${text.slice(4, 6)}-${text.slice(6, 8)}`} : text;
      default:
        return text;
    }
  }

  record(row) {
    const at = this.headerLength + row * this.recordLength;
    const offset = at % this.chunk;
    if (offset + this.recordLength <= this.chunk) {
      return this.views[Math.floor(at / this.chunk)].subarray(offset, offset + this.recordLength);
    }
    return this.bytes(at, this.recordLength);  // across two chunks
  }

  preview(limit) {
    const rows = [];
    for (let row = 0; row < Math.min(limit, this.rows); ++row) {
      const record = this.record(row);
      rows.push(this.fields.map((field) => this.value(record, field)));
    }
    return {fields: this.fields.map(({name, kind}) => ({name, kind})), rows, total: this.rows};
  }

  // The whole table as CSV in UTF-8: a header row of the field names, then
  // one row per record, values as in the preview. Written byte by byte into
  // blocks, as a table may hold a million records.
  csv() {
    const out = new CsvWriter(this.utf8Bytes());
    out.text(this.fields.map((field) => csvCell(field.name)).join(","));
    out.endRow();
    for (let row = 0; row < this.rows; ++row) {
      const record = this.record(row);
      this.fields.forEach((field, i) => {
        if (i > 0) out.byte(0x2c);
        out.value(record, field, this);
      });
      out.endRow();
    }
    return out.blob();
  }

  // The UTF-8 bytes of each code, as `decode` reads it.
  utf8Bytes() {
    const encoder = new TextEncoder();
    return this.decode.map((character) => encoder.encode(character));
  }
}

const kBlockBytes = 1 << 22;
const kTrue = new TextEncoder().encode("true");
const kFalse = new TextEncoder().encode("false");

class CsvWriter {
  constructor(utf8) {
    this.utf8 = utf8;
    this.parts = [];
    this.block = new Uint8Array(kBlockBytes);
    this.at = 0;
  }

  room(count) {
    if (this.at + count <= this.block.length) return;
    this.parts.push(this.block.subarray(0, this.at));
    this.block = new Uint8Array(Math.max(kBlockBytes, count));
    this.at = 0;
  }

  byte(value) {
    this.room(1);
    this.block[this.at++] = value;
  }

  text(text) {
    const bytes = new TextEncoder().encode(text);
    this.room(bytes.length);
    this.block.set(bytes, this.at);
    this.at += bytes.length;
  }

  bytes(bytes) {
    this.room(bytes.length);
    this.block.set(bytes, this.at);
    this.at += bytes.length;
  }

  endRow() {
    this.room(2);
    this.block[this.at++] = 0x0d;
    this.block[this.at++] = 0x0a;
  }

  // One field of `record` as its CSV cell; the same value as
  // TableReader.value, without making a string of every field.
  value(record, field, reader) {
    let from = field.position;
    let end = from + field.width;
    while (end > from && (record[end - 1] === 0x20 || record[end - 1] === 0)) --end;
    if (field.kind === "number") {
      while (from < end && record[from] === 0x20) ++from;
      if (isPlainInteger(record, from, end)) {
        this.room(end - from);
        for (let i = from; i < end; ++i) this.block[this.at++] = record[i];
      } else if (from < end) {
        this.text(csvCell(reader.value(record, field)));
      }
      return;
    }
    if (field.kind === "logical") {
      const letter = end - from === 1 ? record[from] | 0x20 : 0;  // lower case
      const word = letter === 0x74 || letter === 0x79 ? kTrue : letter === 0x66 || letter === 0x6e ? kFalse : null;
      if (word) this.bytes(word);
      return;
    }
    if (field.kind === "date" && end - from === 8 && isCalendarDateBytes(record, from)) {
      this.room(10);
      for (let i = 0; i < 8; ++i) {
        if (i === 4 || i === 6) this.block[this.at++] = 0x2d;
        this.block[this.at++] = record[from + i];
      }
      return;
    }
    let quote = false;
    for (let i = from; i < end; ++i) {
      const b = record[i];
      if (b === 0x22 || b === 0x2c || b === 0x0d || b === 0x0a) quote = true;
    }
    this.room(3 * 2 * (end - from) + 2);
    if (quote) this.block[this.at++] = 0x22;
    for (let i = from; i < end; ++i) {
      const bytes = this.utf8[record[i]];
      if (bytes.length === 1) {
        if (bytes[0] === 0x22) this.block[this.at++] = 0x22;
        this.block[this.at++] = bytes[0];
      } else {
        this.block.set(bytes, this.at);
        this.at += bytes.length;
      }
    }
    if (quote) this.block[this.at++] = 0x22;
  }

  blob() {
    this.parts.push(this.block.subarray(0, this.at));
    return new Blob(this.parts, {type: "text/csv;charset=utf-8"});
  }
}

// Digits with an optional minus and no leading zero: the number's own text.
function isPlainInteger(bytes, from, end) {
  let i = from;
  if (i < end && bytes[i] === 0x2d) ++i;
  if (i >= end || (bytes[i] === 0x30 && end - i > 1)) return false;
  for (; i < end; ++i) if (bytes[i] < 0x30 || bytes[i] > 0x39) return false;
  return !(bytes[from] === 0x2d && bytes[from + 1] === 0x30);
}

function isCalendarDate(text) {
  return text.length === 8 && isCalendarDateBytes(Array.from(text, (c) => c.charCodeAt(0)), 0);
}

// Eight digits CCYYMMDD at `from` that name a day of the calendar.
function isCalendarDateBytes(bytes, from) {
  let value = 0;
  for (let i = from; i < from + 8; ++i) {
    if (bytes[i] < 0x30 || bytes[i] > 0x39) return false;
    value = value * 10 + (bytes[i] - 0x30);
  }
  const year = Math.floor(value / 10000), month = Math.floor(value / 100) % 100, day = value % 100;
  if (month < 1 || month > 12 || day < 1) return false;
  const leap = year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0);
  const days = [31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1];
  return day <= days;
}

function csvCell(value) {
  let text;
  if (value === null) {
    text = "";
  } else if (typeof value === "object") {
    text = value.date;
  } else {
    text = String(value);
  }
  return /[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text;
}
