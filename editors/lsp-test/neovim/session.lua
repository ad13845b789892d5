-- A headless Neovim session with its built-in client, set up by the
-- snippet of docs/editors.md: opens a source of
-- the fixture project with an error in it, waits for the diagnostics,
-- jumps to a definition in the included file and reads a hover. Writes
-- what it saw to $VORNASM_NVIM_OUT, one fact a line, and quits with
-- status 1 on the first thing that is not as expected.
local root = os.getenv('VORNASM_NVIM_ROOT')
local out = assert(io.open(os.getenv('VORNASM_NVIM_OUT'), 'w'))

local function fail(what)
  out:write('FAIL ' .. what .. '\n')
  out:close()
  vim.cmd('cquit 1')
end

local function note(line)
  out:write(line .. '\n')
  out:flush()
end

-- The snippet of docs/editors.md, as a user puts it in init.lua; it starts
-- vornasm-lsp from PATH for a file of the filetype vorn.
vim.g.do_filetype_lua = 1
dofile(os.getenv('VORNASM_NVIM_SNIPPET'))
vim.cmd('filetype on')
vim.cmd('edit ' .. root .. '/main.s')
local buf = vim.api.nvim_get_current_buf()
if vim.bo[buf].filetype ~= 'vorn' then fail('filetype ' .. vim.bo[buf].filetype) end
local attached = vim.wait(10000, function() return next(vim.lsp.buf_get_clients(buf)) ~= nil end, 50)
if not attached then fail('no client attached') end
local client = next(vim.lsp.buf_get_clients(buf))
note('attached ' .. vim.lsp.get_client_by_id(client).name)

-- The buffer as edited (not saved): an undefined name on line 4.
vim.api.nvim_buf_set_lines(buf, 3, 4, false, { '        move LIMT, r2' })

local ok = vim.wait(10000, function() return #vim.diagnostic.get(buf) > 0 end, 50)
if not ok then fail('no diagnostics') end
for _, d in ipairs(vim.diagnostic.get(buf)) do
  note(string.format('diagnostic %d:%d-%d %s', d.lnum, d.col, d.end_col, d.message))
end

-- Back to the text on disk, then the definition of LIMIT on line 4.
vim.api.nvim_buf_set_lines(buf, 3, 4, false, { '        move LIMIT, r2' })
ok = vim.wait(10000, function() return #vim.diagnostic.get(buf) == 0 end, 50)
if not ok then fail('the diagnostics did not clear') end
local params = { textDocument = { uri = vim.uri_from_bufnr(buf) }, position = { line = 3, character = 14 } }
local results = vim.lsp.buf_request_sync(buf, 'textDocument/definition', params, 5000)
local location
for _, r in pairs(results or {}) do
  if r.result then location = r.result[1] or r.result end
end
if not location or not location.uri then fail('no definition') end
vim.lsp.util.jump_to_location(location, 'utf-16')
note(string.format('definition %s:%d:%d', vim.fn.fnamemodify(vim.api.nvim_buf_get_name(0), ':t'),
  vim.api.nvim_win_get_cursor(0)[1], vim.api.nvim_win_get_cursor(0)[2]))
note('line ' .. vim.api.nvim_get_current_line())

-- A hover on the instruction of line 4 of the main source.
vim.cmd('buffer ' .. buf)
params.position = { line = 3, character = 9 }
results = vim.lsp.buf_request_sync(buf, 'textDocument/hover', params, 5000)
local hover
for _, r in pairs(results or {}) do
  if r.result then hover = r.result.contents.value end
end
if not hover then fail('no hover') end
note('hover ' .. hover:gsub('\n.*', ''))
note('word ' .. (hover:match('Word `(0x%x+)`') or 'none'))

vim.lsp.stop_client(client)
out:close()
vim.cmd('qall!')
