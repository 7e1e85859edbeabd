// The client side of telnet (RFC 854, 855) for the web terminal, a pure
// machine: the server's bytes in, the data for the screen and the answers for
// the server out; the caller's bytes in, the bytes for the server out. The page
// and its tests both load it, so it touches neither the page nor the socket.
//
// Options: the client lets the server ECHO, SUPPRESS-GO-AHEAD and send
// BINARY, and itself suppresses go-ahead and sends binary when asked; every
// other option, and DO ECHO (the page never echoes what the caller types), is
// refused, each once, so that two peers never loop on a refusal (RFC 1143).
// A request that changes nothing gets no answer, for the same reason.
//
// Commands: IAC IAC is the data byte 0xFF; a subnegotiation (SB ... IAC SE)
// is skipped; every other command (NOP, GA, DM, ...) is dropped. While the
// server sends in NVT form (binary not agreed), the NUL of CR NUL is dropped.
//
// Sending: every 0xFF is doubled, and until the server has agreed to the
// client's binary transmission a CR not followed by LF goes out as CR NUL,
// telnet's bare carriage return (the caller's Enter).

export const IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
export const BINARY = 0, ECHO = 1, SGA = 3;

const CR = 13, LF = 10, NUL = 0;

// What the client lets the server do, and what it does itself when asked.
const serverMay = new Set([BINARY, ECHO, SGA]);
const clientWill = new Set([BINARY, SGA]);

// The machine's state: the parser, the agreed options and the refusals made.
export function telnetCreate() {
  return {
    parse: 'data',         // data, iac, verb, sb, sbIac
    verb: 0,               // WILL, WONT, DO or DONT awaiting its option
    afterCr: false,        // an NVT CR whose NUL may follow
    server: new Set(),     // options in force on the server's side
    client: new Set(),     // options in force on the client's side
    refusedServer: new Set(),
    refusedClient: new Set(),
  };
}

// The server sends binary: its CR NUL is no longer NVT's bare CR.
export function telnetBinaryIn(t) { return t.server.has(BINARY); }
// The server has agreed to the client's binary transmission.
export function telnetBinaryOut(t) { return t.client.has(BINARY); }

// WILL or WONT (about the server's side), DO or DONT (about the client's).
function about(t, verb, opt, reply) {
  const server = verb === WILL || verb === WONT;
  const inForce = server ? t.server : t.client;
  const refused = server ? t.refusedServer : t.refusedClient;
  const [agree, decline] = server ? [DO, DONT] : [WILL, WONT];
  if (verb === WONT || verb === DONT) {
    if (inForce.delete(opt)) reply.push(IAC, decline, opt);
    return;
  }
  if (inForce.has(opt)) return;
  if ((server ? serverMay : clientWill).has(opt)) {
    inForce.add(opt);
    reply.push(IAC, agree, opt);
  } else if (!refused.has(opt)) {
    refused.add(opt);
    reply.push(IAC, decline, opt);
  }
}

function dataByte(t, b, data) {
  const nvt = !telnetBinaryIn(t);
  const paired = t.afterCr;
  t.afterCr = false;
  if (paired && b === NUL && nvt) return;
  if (b === CR && nvt) t.afterCr = true;
  data.push(b);
}

// The byte after an IAC, outside a subnegotiation.
function command(t, b, data) {
  t.parse = 'data';
  if (b === IAC) dataByte(t, IAC, data);
  else if (b >= WILL && b <= DONT) { t.verb = b; t.parse = 'verb'; }
  else if (b === SB) t.parse = 'sb';
}

// Takes the server's bytes (a Uint8Array, any split); returns the data for
// the screen and the answers to send back as they are, both Uint8Arrays.
export function telnetReceive(t, bytes) {
  const data = [], reply = [];
  for (const b of bytes) {
    switch (t.parse) {
      case 'data':
        if (b === IAC) t.parse = 'iac';
        else dataByte(t, b, data);
        break;
      case 'iac': command(t, b, data); break;
      case 'verb':
        t.parse = 'data';
        about(t, t.verb, b, reply);
        break;
      case 'sb':
        if (b === IAC) t.parse = 'sbIac';
        break;
      case 'sbIac':
        // IAC IAC is a 0xFF of the subnegotiation; any other command but SE
        // ends it as well, from a server that forgot SE.
        if (b === IAC) t.parse = 'sb';
        else if (b === SE) t.parse = 'data';
        else command(t, b, data);
        break;
    }
  }
  return { data: Uint8Array.from(data), reply: Uint8Array.from(reply) };
}

// The caller's bytes (a Uint8Array) as they go to the server.
export function telnetSend(t, bytes) {
  const nvt = !telnetBinaryOut(t);
  const out = [];
  for (let i = 0; i < bytes.length; ++i) {
    const b = bytes[i];
    out.push(b);
    if (b === IAC) out.push(IAC);
    if (b === CR && nvt && bytes[i + 1] !== LF) out.push(NUL);
  }
  return Uint8Array.from(out);
}
