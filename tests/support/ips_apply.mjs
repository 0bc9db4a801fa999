// An IPS patch applier for the tests, written from the format's description
// and kept apart from the program's writer, so that the two cannot share a
// mistake:
//
//   "PATCH"                                   5 bytes, the header
//   records, each:
//     offset                                  3 bytes, big-endian
//     size                                    2 bytes, big-endian
//     size > 0: the data                      size bytes, written at offset
//     size = 0: run length, then one byte     2 bytes big-endian, then 1 byte,
//                                             written run length times
//   "EOF"                                     3 bytes, the footer
//
// A record may write past the end of the file, which then grows (the gap, if
// any, filled with zeros). Anything after the footer, and a patch that ends
// inside a record or before its footer, is an error: the tests' patches must
// be exact.
//
// As a module: apply_ips(base, patch) returns { bytes, records }.
// As a command: node ips_apply.mjs BASE PATCH OUT [--records]
//   writes OUT and, with --records, prints one line "OFFSET SIZE" (decimal)
//   per record; exits 1 with a message on a malformed patch.
import { readFileSync, writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const HEADER = 'PATCH';
const FOOTER = 'EOF';

function text_at(bytes, at, length) {
  return String.fromCharCode(...bytes.subarray(at, at + length));
}

export function apply_ips(base, patch) {
  const bytes_of = (data) => (data instanceof Uint8Array ? data : new Uint8Array(data));
  const input = bytes_of(patch);
  let out = Uint8Array.from(bytes_of(base));
  const records = [];
  if (input.length < HEADER.length || text_at(input, 0, HEADER.length) !== HEADER) {
    throw new Error('no "PATCH" header');
  }
  const need = (at, count, what) => {
    if (at + count > input.length) {
      throw new Error(`the patch ends inside ${what} at byte ${at}`);
    }
  };
  const write = (offset, data) => {
    if (offset + data.length > out.length) {
      const grown = new Uint8Array(offset + data.length);
      grown.set(out);
      out = grown;
    }
    out.set(data, offset);
  };
  let at = HEADER.length;
  for (;;) {
    need(at, 3, 'a record offset or the footer');
    if (text_at(input, at, 3) === FOOTER) {
      at += 3;
      break;
    }
    const offset = (input[at] << 16) | (input[at + 1] << 8) | input[at + 2];
    need(at + 3, 2, 'a record size');
    const size = (input[at + 3] << 8) | input[at + 4];
    at += 5;
    if (size > 0) {
      need(at, size, 'record data');
      write(offset, input.subarray(at, at + size));
      records.push({ offset, size, rle: false });
      at += size;
    } else {
      need(at, 3, 'a run-length record');
      const run = (input[at] << 8) | input[at + 1];
      if (run === 0) {
        throw new Error(`a run-length record of length 0 at byte ${at - 5}`);
      }
      write(offset, new Uint8Array(run).fill(input[at + 2]));
      records.push({ offset, size: run, rle: true });
      at += 3;
    }
  }
  if (at !== input.length) {
    throw new Error(`${input.length - at} bytes follow the "EOF" footer`);
  }
  return { bytes: out, records };
}

// A hand-made patch with one record of each kind, checked against the bytes
// it must give, so that a fault of the applier itself shows.
export function self_check() {
  const patch = Uint8Array.from([
    ...Buffer.from('PATCH'),
    0x00, 0x00, 0x02, 0x00, 0x02, 0xaa, 0xbb,  // 2 bytes at 2
    0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x03, 0xcc,  // RLE: 3 x 0xCC at 256
    0x01, 0x00, 0x00, 0x00, 0x01, 0x07,  // 1 byte at 65536, beyond the base: grows it
    ...Buffer.from('EOF'),
  ]);
  const base = new Uint8Array(260).fill(0x11);
  const { bytes, records } = apply_ips(base, patch);
  const expected = new Uint8Array(65537);
  expected.fill(0x11, 0, 260);
  expected.set([0xaa, 0xbb], 2);
  expected.set([0xcc, 0xcc, 0xcc], 256);
  expected[65536] = 0x07;
  if (Buffer.compare(Buffer.from(bytes), Buffer.from(expected)) !== 0 || records.length !== 3) {
    throw new Error('the applier misreads its own sample patch');
  }
  for (const broken of [patch.subarray(0, patch.length - 1), Uint8Array.from([...patch, 0])]) {
    let refused = false;
    try {
      apply_ips(base, broken);
    } catch {
      refused = true;
    }
    if (!refused) {
      throw new Error('the applier accepts a patch with a broken end');
    }
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [base_path, patch_path, out_path, flag] = process.argv.slice(2);
  if (!base_path || !patch_path || !out_path) {
    console.error('usage: node ips_apply.mjs BASE PATCH OUT [--records]');
    process.exit(2);
  }
  try {
    self_check();
    const { bytes, records } = apply_ips(readFileSync(base_path), readFileSync(patch_path));
    writeFileSync(out_path, bytes);
    if (flag === '--records') {
      for (const record of records) {
        console.log(`${record.offset} ${record.size}${record.rle ? ' rle' : ''}`);
      }
    }
  } catch (error) {
    console.error(`ips_apply: ${error.message}`);
    process.exit(1);
  }
}
