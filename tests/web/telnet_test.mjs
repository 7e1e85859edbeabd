// The web terminal's telnet machine, in tables: each request the door sends
// and what the page answers, the refusals, and IAC IAC and CR NUL both ways.
// Every stream is fed whole and split at every offset, with the same result.
import test from 'node:test';
import assert from 'node:assert/strict';

import {
  IAC, DONT, DO, WONT, WILL, SB, SE, BINARY, ECHO, SGA,
  telnetCreate, telnetReceive, telnetSend, telnetBinaryIn, telnetBinaryOut,
} from '../../web/telnet.js';

const NOP = 241, GA = 249, TTYPE = 24, NAWS = 31, STATUS = 5, TIMING_MARK = 6;
const CR = 13, LF = 10, NUL = 0;

// The door's opening, as it sends it on a -T line.
const opening = [IAC, WILL, ECHO, IAC, WILL, SGA, IAC, WILL, BINARY, IAC, DO, SGA, IAC, DO, BINARY];

function feed(chunks) {
  const t = telnetCreate();
  const data = [], reply = [];
  for (const c of chunks) {
    const r = telnetReceive(t, Uint8Array.from(c));
    data.push(...r.data);
    reply.push(...r.reply);
  }
  return { t, data, reply };
}

// The same stream whole, byte by byte, and in two parts at every offset.
function receiveEverySplit(bytes) {
  const whole = feed([bytes]);
  const splits = [bytes.map((b) => [b])];
  for (let i = 1; i < bytes.length; ++i) splits.push([bytes.slice(0, i), bytes.slice(i)]);
  for (const chunks of splits) {
    const r = feed(chunks);
    assert.deepEqual(r.data, whole.data, `data split as ${JSON.stringify(chunks)}`);
    assert.deepEqual(r.reply, whole.reply, `reply split as ${JSON.stringify(chunks)}`);
  }
  return whole;
}

const received = [
  // name, the server's bytes, the data for the screen, the page's answer
  ['WILL ECHO is accepted', [IAC, WILL, ECHO], [], [IAC, DO, ECHO]],
  ['WILL SGA is accepted', [IAC, WILL, SGA], [], [IAC, DO, SGA]],
  ['WILL BINARY is accepted', [IAC, WILL, BINARY], [], [IAC, DO, BINARY]],
  ['DO SGA is agreed', [IAC, DO, SGA], [], [IAC, WILL, SGA]],
  ['DO BINARY is agreed', [IAC, DO, BINARY], [], [IAC, WILL, BINARY]],
  ['the door\'s whole opening', opening, [],
    [IAC, DO, ECHO, IAC, DO, SGA, IAC, DO, BINARY, IAC, WILL, SGA, IAC, WILL, BINARY]],
  ['WILL of any other option is refused', [IAC, WILL, STATUS], [], [IAC, DONT, STATUS]],
  ['DO of any other option is refused', [IAC, DO, TTYPE, IAC, DO, NAWS, IAC, DO, TIMING_MARK], [],
    [IAC, WONT, TTYPE, IAC, WONT, NAWS, IAC, WONT, TIMING_MARK]],
  ['DO ECHO is refused: the page never echoes', [IAC, DO, ECHO], [], [IAC, WONT, ECHO]],
  ['a request that changes nothing gets no answer', [IAC, WILL, ECHO, IAC, WILL, ECHO, IAC, DO, SGA, IAC, DO, SGA],
    [], [IAC, DO, ECHO, IAC, WILL, SGA]],
  ['an option is refused once', [IAC, DO, TTYPE, IAC, DO, TTYPE, IAC, WILL, STATUS, IAC, WILL, STATUS],
    [], [IAC, WONT, TTYPE, IAC, DONT, STATUS]],
  ['WONT and DONT of an option in force are acknowledged',
    [IAC, WILL, ECHO, IAC, DO, BINARY, IAC, WONT, ECHO, IAC, DONT, BINARY, IAC, WONT, ECHO],
    [], [IAC, DO, ECHO, IAC, WILL, BINARY, IAC, DONT, ECHO, IAC, WONT, BINARY]],
  ['WONT and DONT of an option not in force get no answer', [IAC, WONT, SGA, IAC, DONT, SGA], [], []],
  ['IAC IAC is the byte 0xFF', [0x41, IAC, IAC, 0x42], [0x41, 0xFF, 0x42], []],
  ['IAC IAC after binary is agreed', [...opening, IAC, IAC], [0xFF],
    [IAC, DO, ECHO, IAC, DO, SGA, IAC, DO, BINARY, IAC, WILL, SGA, IAC, WILL, BINARY]],
  ['CR NUL in NVT form is a bare CR', [0x41, CR, NUL, 0x42, CR, LF], [0x41, CR, 0x42, CR, LF], []],
  ['CR NUL from a server that sends binary is kept', [IAC, WILL, BINARY, CR, NUL], [CR, NUL], [IAC, DO, BINARY]],
  ['NUL not after CR is data', [NUL, 0x41, NUL], [NUL, 0x41, NUL], []],
  ['commands are dropped', [0x41, IAC, NOP, IAC, GA, 0x42], [0x41, 0x42], []],
  ['a subnegotiation is skipped, its IAC IAC included',
    [0x41, IAC, SB, TTYPE, 1, IAC, IAC, 0x58, IAC, SE, 0x42], [0x41, 0x42], []],
  ['a subnegotiation without SE ends at the next command',
    [IAC, SB, TTYPE, 1, IAC, WILL, ECHO, 0x42], [0x42], [IAC, DO, ECHO]],
  // UTF-8 passes byte for byte (the widget decodes it, across frames).
  ['UTF-8 passes as it is', [0xE2, 0x94, 0x8C, 0xE2, 0x98, 0xBA], [0xE2, 0x94, 0x8C, 0xE2, 0x98, 0xBA], []],
];

test('what the page takes from the door and answers', async (t) => {
  for (const [name, bytes, data, reply] of received) {
    await t.test(name, () => {
      const r = receiveEverySplit(bytes);
      assert.deepEqual(r.data, data);
      assert.deepEqual(r.reply, reply);
    });
  }
});

test('the door\'s opening agrees binary both ways', () => {
  const { t } = feed([opening]);
  assert.equal(telnetBinaryIn(t), true);
  assert.equal(telnetBinaryOut(t), true);
  const fresh = telnetCreate();
  assert.equal(telnetBinaryIn(fresh), false);
  assert.equal(telnetBinaryOut(fresh), false);
});

const sent = [
  // name, the server's bytes first, the caller's bytes, what goes out
  ['Enter is CR NUL until binary is agreed', [], [CR], [CR, NUL]],
  ['CR NUL within a chunk, CR LF as it is', [], [0x41, CR, 0x42, CR, LF], [0x41, CR, NUL, 0x42, CR, LF]],
  ['Enter is CR once the door has asked for binary', [IAC, DO, BINARY], [CR], [CR]],
  ['the door\'s own binary does not change the caller\'s Enter', [IAC, WILL, BINARY], [CR], [CR, NUL]],
  ['0xFF is doubled', [], [0x41, 0xFF, 0x42], [0x41, IAC, IAC, 0x42]],
  ['0xFF is doubled in binary too', opening, [0xFF, 0xFF], [IAC, IAC, IAC, IAC]],
  ['keys pass as they are', opening, [0x1B, 0x5B, 0x43, 0x7F, 0x1B, 0x61, 0x35], [0x1B, 0x5B, 0x43, 0x7F, 0x1B, 0x61, 0x35]],
];

test('what the page sends for the caller\'s keys', async (t) => {
  for (const [name, before, keys, out] of sent) {
    await t.test(name, () => {
      const { t: state } = feed([before]);
      assert.deepEqual([...telnetSend(state, Uint8Array.from(keys))], out);
    });
  }
});

// Hostile streams from a fixed seed, rich in IAC and CR: every split gives the
// same result, and every answer is one whole option command.
test('any stream: the same result however split, and whole answers', () => {
  let seed = 2026;
  const random = (n) => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n; };
  const alphabet = [IAC, IAC, IAC, WILL, WONT, DO, DONT, SB, SE, NOP, CR, NUL, LF, BINARY, ECHO, SGA, TTYPE, 0x41];
  for (let round = 0; round < 200; ++round) {
    const bytes = Array.from({ length: 1 + random(40) }, () => (random(4) ? alphabet[random(alphabet.length)] : random(256)));
    const { reply } = receiveEverySplit(bytes);
    assert.equal(reply.length % 3, 0, JSON.stringify(bytes));
    for (let i = 0; i < reply.length; i += 3) {
      assert.equal(reply[i], IAC);
      assert.ok([WILL, WONT, DO, DONT].includes(reply[i + 1]), JSON.stringify(bytes));
    }
  }
});
