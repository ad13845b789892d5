'use strict';
// Malformed and unexpected messages, written as raw bytes: each one gets
// the JSON-RPC error the protocol asks for, and the server goes on
// answering. Also the lifecycle rules: requests before initialize, after
// shutdown, and the exit status.
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const { server } = require('./client');

// A server spoken to in raw frames; responses are collected in order.
function rawServer() {
  const child = spawn(server, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  let buffer = Buffer.alloc(0);
  const messages = [];
  let wake = null;
  child.stdout.on('data', (d) => {
    buffer = Buffer.concat([buffer, d]);
    for (;;) {
      const end = buffer.indexOf('\r\n\r\n');
      if (end < 0) break;
      const m = /Content-Length: (\d+)/.exec(buffer.subarray(0, end).toString());
      const len = Number(m[1]);
      if (buffer.length < end + 4 + len) break;
      messages.push(JSON.parse(buffer.subarray(end + 4, end + 4 + len).toString()));
      buffer = buffer.subarray(end + 4 + len);
    }
    if (wake) wake();
  });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  return {
    child,
    exited,
    sendRaw(bytes) {
      child.stdin.write(bytes);
    },
    send(obj) {
      const body = Buffer.from(typeof obj === 'string' ? obj : JSON.stringify(obj));
      child.stdin.write(`Content-Length: ${body.length}\r\n\r\n`);
      child.stdin.write(body);
    },
    // The next message that is not a notification.
    async next(timeoutMs = 5000) {
      const deadline = Date.now() + timeoutMs;
      for (;;) {
        const i = messages.findIndex((m) => !('method' in m));
        if (i >= 0) return messages.splice(i, 1)[0];
        if (Date.now() > deadline) throw new Error('no response');
        await new Promise((resolve) => { wake = resolve; setTimeout(resolve, 100); });
      }
    },
  };
}

const frame = (s) => `Content-Length: ${Buffer.byteLength(s)}\r\n\r\n${s}`;

// [what is sent, the error code expected, the id expected in the answer]
const cases = [
  ['a header without Content-Length', 'Content-Type: x\r\n\r\n', -32700, null],
  ['a Content-Length that is not a number', 'Content-Length: many\r\n\r\n', -32700, null],
  ['a body that is not JSON', frame('{"jsonrpc": "2.0", "id": 1, "method": '), -32700, null],
  ['a batch (an array)', frame('[{"jsonrpc":"2.0","id":2,"method":"shutdown"}]'), -32600, null],
  ['a number', frame('42'), -32600, null],
  ['no jsonrpc member', frame('{"id": 3, "method": "textDocument/hover"}'), -32600, 3],
  ['jsonrpc 1.0', frame('{"jsonrpc": "1.0", "id": 4, "method": "textDocument/hover"}'), -32600, 4],
  ['a method that is not a string', frame('{"jsonrpc": "2.0", "id": 5, "method": 17}'), -32600, 5],
  ['an id that is an object', frame('{"jsonrpc": "2.0", "id": {"a": 1}, "method": "shutdown"}'), -32600, null],
  ['neither method nor result', frame('{"jsonrpc": "2.0", "id": 6}'), -32600, 6],
  ['params that are a string', frame('{"jsonrpc": "2.0", "id": 7, "method": "textDocument/hover", "params": "x"}'), -32602, 7],
  ['an unknown method', frame('{"jsonrpc": "2.0", "id": 8, "method": "textDocument/unheardOf", "params": {}}'), -32601, 8],
  ['hover without a position', frame('{"jsonrpc": "2.0", "id": 9, "method": "textDocument/hover", "params": {"textDocument": {"uri": "file:///x.s"}}}'), -32602, 9],
  ['definition with a line that is a string', frame('{"jsonrpc": "2.0", "id": 10, "method": "textDocument/definition", "params": {"textDocument": {"uri": "file:///x.s"}, "position": {"line": "one", "character": 0}}}'), -32602, 10],
  ['rename without newName', frame('{"jsonrpc": "2.0", "id": "r", "method": "textDocument/rename", "params": {"textDocument": {"uri": "file:///x.s"}, "position": {"line": 0, "character": 0}}}'), -32602, 'r'],
  ['params nested 100,000 deep', frame(`{"jsonrpc": "2.0", "id": 12, "method": "workspace/symbol", "params": {"query": "", "x": ${'['.repeat(100000)}${']'.repeat(100000)}}}`), -32600, null],
  ['a body of nested arrays', frame(`${'['.repeat(300000)}${']'.repeat(300000)}`), -32600, null],
  ['a second initialize', frame('{"jsonrpc": "2.0", "id": 11, "method": "initialize", "params": {"capabilities": {}}}'), -32600, 11],
];

test('a request before initialize is refused; exit without shutdown gives status 1', async () => {
  const s = rawServer();
  s.send({ jsonrpc: '2.0', id: 1, method: 'textDocument/hover', params: {} });
  const r = await s.next();
  assert.equal(r.error.code, -32002);
  s.send({ jsonrpc: '2.0', method: 'exit' });
  assert.equal(await s.exited, 1);
});

test('every malformed message gets its error and the server keeps answering', async () => {
  const s = rawServer();
  s.send({ jsonrpc: '2.0', id: 0, method: 'initialize', params: { capabilities: {} } });
  assert.ok((await s.next()).result.capabilities);
  s.send({ jsonrpc: '2.0', method: 'initialized', params: {} });
  // Notifications that are unknown or broken get no answer at all.
  s.send({ jsonrpc: '2.0', method: 'workspace/unheardOf', params: {} });
  s.send({ jsonrpc: '2.0', method: 'textDocument/didOpen', params: { textDocument: 5 } });
  s.send({ jsonrpc: '2.0', method: 'textDocument/didChange', params: {} });
  let probe = 1000;
  for (const [what, bytes, code, id] of cases) {
    if (process.env.DEBUG_CASES) console.error(what);
    s.sendRaw(bytes);
    const r = await s.next();
    assert.equal(r.jsonrpc, '2.0', what);
    assert.ok(r.error, `${what}: ${JSON.stringify(r)}`);
    assert.equal(r.error.code, code, `${what}: ${JSON.stringify(r)}`);
    assert.deepEqual(r.id, id, what);
    assert.equal(typeof r.error.message, 'string', what);
    // Still alive and in step: a good request is answered next.
    s.send({ jsonrpc: '2.0', id: ++probe, method: 'workspace/symbol', params: { query: '' } });
    const ok = await s.next();
    assert.equal(ok.id, probe, `after ${what}`);
    assert.deepEqual(ok.result, [], `after ${what}`);
  }
  s.send({ jsonrpc: '2.0', id: 'down', method: 'shutdown' });
  assert.deepEqual(await s.next(), { jsonrpc: '2.0', id: 'down', result: null });
  s.send({ jsonrpc: '2.0', id: 'late', method: 'workspace/symbol', params: { query: '' } });
  assert.equal((await s.next()).error.code, -32600, 'no request after shutdown');
  s.send({ jsonrpc: '2.0', method: 'exit' });
  assert.equal(await s.exited, 0);
});

test('the end of the input ends the server', async () => {
  const s = rawServer();
  s.child.stdin.end();
  assert.equal(await s.exited, 1);
});
