/*
 * Runs the language server: a reader thread turns the transport's bytes into parsed messages on a
 * queue, and run() takes them off in order and answers each through dispatch(). The queue, the
 * cancelled ids and the end-of-input flag cross the two threads, so they are used under
 * queue_mutex_; documents, analyses and indexes belong to the thread in run(). An edit goes into
 * documents_ and fs_.buffers first, then refresh() analyses the main sources that read the file
 * and publishes their diagnostics. Position requests resolve a URI to a path, pick the analysis
 * through context_of() and map columns through a token index cached per path. Analyses are held by
 * raw pointer in places, so each one gets a generation number that tells a current index from a
 * stale one.
 */
#include "lsp/server.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "lex/tokens.h"

namespace vorn::lsp {

namespace {

// Gives -1 for a character that is no hex digit, which path_of() tests before it decodes an
// escape.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The id of a request as a key for the cancelled set.
std::string id_key(const json& id) { return id.dump(); }

// Gives nullptr both for a missing name and for a value that is not an object, so lookups can be
// chained on unchecked input without throwing. The pointer refers into `j` and is good only while
// `j` lives.
const json* member(const json& j, const char* name) {
  if (!j.is_object()) return nullptr;
  auto it = j.find(name);
  return it == j.end() ? nullptr : &*it;
}

// The method of a message, or "" when it has none that is a string.
std::string method_of(const json& m) {
  // The reader thread calls this on messages dispatch() has not checked yet. A type error thrown
  // there would leave the thread and end the process, hence the test for a string.
  const json* method = member(m, "method");
  return method && method->is_string() ? method->get<std::string>() : std::string();
}

// A missing or mistyped URI gives "", which path_of() in turn maps to an empty path.
std::string text_document_uri(const json& params) {
  const json* td = member(params, "textDocument");
  const json* uri = td ? member(*td, "uri") : nullptr;
  return uri && uri->is_string() ? uri->get<std::string>() : std::string();
}

// How deep arrays and objects nest in a JSON text (strings skipped). A
// message nested deeper than any of the protocol's is refused before it is
// parsed: copying such a value would recurse as deep as it nests.
size_t nesting_depth(const std::string& text) {
  size_t depth = 0, deepest = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // Skips the escaped character, so that \" does not end the string. For [{"a":"]"}] the
      // bracket in the string is not counted and the result is 2.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A closing bracket without an opening one is ignored by the test above; otherwise the
      // unsigned depth would wrap around to a huge value.
      --depth;
    }
  }
  return deepest;
}

// A depth of 256 still passes, 257 is refused. The error texts in run() and handle_body() spell
// the number out, so they change with it.
constexpr size_t kMaxNesting = 256;

}  // namespace

// ---------------------------------------------------------------------------
// The message loop

void Server::reader_loop() {
  // Parsing happens before the lock is taken, so a long message does not hold up run(). A message
  // that cannot be used is queued too, with a flag, so that its error reply is sent by run() in
  // its turn among the others.
  for (;;) {
    Pending p;
    const Transport::Read r = transport_.read(p.body);
    if (r == Transport::Read::end) break;
    if (r == Transport::Read::bad_header) {
      p.header_error = true;
    } else if (nesting_depth(p.body) > kMaxNesting) {
      p.too_deep = true;
    } else {
      // With false as the last argument a syntax error gives a discarded value instead of an
      // exception.
      p.message = json::parse(p.body, nullptr, false);
      p.parsed = !p.message.is_discarded();
    }
    std::lock_guard<std::mutex> lock(queue_mutex_);
    // A cancellation takes effect on a request still waiting in the queue.
    if (p.parsed && method_of(p.message) == "$/cancelRequest") {
      // The key is the id's JSON text, so the number 1 and the string "1" stay distinct.
      // dispatch() removes the key when it meets the request. The notification itself is queued as
      // well and has no effect there.
      const json* params = member(p.message, "params");
      const json* id = params ? member(*params, "id") : nullptr;
      if (id) cancelled_.insert(id_key(*id));
    }
    // Has to be read before the move below empties p.message.
    const bool is_exit = p.parsed && method_of(p.message) == "exit";
    queue_.push_back(std::move(p));
    queue_ready_.notify_one();
    if (is_exit) return;
  }
  // The flag is set under the mutex so that run() cannot check its condition, miss the change and
  // then sleep through the notification.
  std::lock_guard<std::mutex> lock(queue_mutex_);
  input_ended_ = true;
  queue_ready_.notify_one();
}

int Server::run() {
  std::thread reader([this] { reader_loop(); });
  while (!exit_) {
    Pending p;
    // Background work is done one piece at a time while no message waits. The lock is released
    // before idle_work(), so the reader can queue a message meanwhile, and that message waits for
    // one piece of work at most.
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(queue_mutex_);
        if (!queue_.empty() || input_ended_) break;
      }
      if (!idle_work()) break;
    }
    {
      std::unique_lock<std::mutex> lock(queue_mutex_);
      queue_ready_.wait(lock, [this] { return !queue_.empty() || input_ended_; });
      // An empty queue after the wait means the input has ended. Messages queued before the end
      // are still handled first.
      if (queue_.empty()) break;
      p = std::move(queue_.front());
      queue_.pop_front();
    }
    if (p.header_error) {
      // These three replies carry a null id, since no id could be read from the message.
      reply_error(nullptr, kParseError, "message header without a valid Content-Length");
      continue;
    }
    if (p.too_deep) {
      reply_error(nullptr, kInvalidRequest, "message nested more than 256 levels deep");
      continue;
    }
    if (!p.parsed) {
      reply_error(nullptr, kParseError, "message body is not JSON");
      continue;
    }
    dispatch(p.message);
  }
  // The reader ends at exit or at the end of the input. After exit it may
  // still wait for input that never comes: leave it behind.
  if (exit_) reader.detach();
  else reader.join();
  // The exit code is 0 only when a shutdown request came before exit. Input that ends without exit
  // gives 1.
  return exit_ && shutdown_ ? 0 : 1;
}

// Does one piece of work and returns true, or returns false when nothing is left, which lets run()
// block on the queue. Returning after each piece also means the loops do not go on over maps that
// the work may have changed.
bool Server::idle_work() {
  for (auto& [main, a] : analyses_) {
    if (a->has_code() || !a->reached_second_pass) continue;
    a->code(fs_);
    return true;
  }
  // The token index of every open document, in the analysis it is seen in.
  for (auto& [path, doc] : documents_) {
    // This may run a whole analysis when the document has none yet.
    Analysis* a = context_of(path);
    auto it = indexes_.find(path);
    // The pointer alone does not prove the index current: a new analysis can be allocated at the
    // address of one that was freed. The generation tells them apart.
    if (it != indexes_.end() && it->second.index && it->second.analysis == a && it->second.generation == generations_[a])
      continue;
    index_of(path, a);
    return true;
  }
  return false;
}

// Handles one message directly, with the reader's checks but without the queue, so its replies are
// written before it returns.
void Server::handle_body(const std::string& body) {
  if (nesting_depth(body) > kMaxNesting) return reply_error(nullptr, kInvalidRequest, "message nested more than 256 levels deep");
  json m = json::parse(body, nullptr, false);
  if (m.is_discarded()) return reply_error(nullptr, kParseError, "message body is not JSON");
  dispatch(m);
}

// Looks only at messages still queued; the one being handled has already been taken off, so a
// didChange does not find itself. It takes queue_mutex_, so a caller must not hold that lock.
bool Server::uri_changed_later(const std::string& uri) const {
  if (uri.empty()) return false;
  std::lock_guard<std::mutex> lock(const_cast<std::mutex&>(queue_mutex_));
  for (const Pending& p : queue_) {
    if (!p.parsed || method_of(p.message) != "textDocument/didChange") continue;
    const json* params = member(p.message, "params");
    if (params && text_document_uri(*params) == uri) return true;
  }
  return false;
}

void Server::reply(const json& id, json result) {
  json m = {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
  // Source text and file names may hold bytes that are not valid UTF-8. The replace handler writes
  // a replacement character for them, where the default handler would throw.
  transport_.write(m.dump(-1, ' ', false, json::error_handler_t::replace));
}

void Server::reply_error(const json& id, int code, const std::string& message) {
  json m = {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
  transport_.write(m.dump(-1, ' ', false, json::error_handler_t::replace));
}

void Server::notify(const std::string& method, json params) {
  json m = {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
  transport_.write(m.dump(-1, ' ', false, json::error_handler_t::replace));
}

// The id is checked first so that the later errors can carry it. A message without an id is a
// notification; an id that is present but null is refused.
void Server::dispatch(const json& m) {
  if (!m.is_object()) return reply_error(nullptr, kInvalidRequest, "a message is a JSON object");
  const json* idp = member(m, "id");
  const bool has_id = idp != nullptr;
  const json id = has_id ? *idp : json(nullptr);
  if (has_id && !(id.is_string() || id.is_number_integer())) {
    return reply_error(nullptr, kInvalidRequest, "the id of a request is a number or a string");
  }
  const json* version = member(m, "jsonrpc");
  if (!version || !version->is_string() || *version != "2.0") {
    return reply_error(id, kInvalidRequest, "\"jsonrpc\" must be \"2.0\"");
  }
  const json* methodp = member(m, "method");
  if (!methodp) {
    // A response to a request of the server's: it sends none that needs an answer.
    if (has_id && (member(m, "result") || member(m, "error"))) return;
    return reply_error(id, kInvalidRequest, "a message without \"method\"");
  }
  if (!methodp->is_string()) return reply_error(id, kInvalidRequest, "\"method\" must be a string");
  const std::string method = methodp->get<std::string>();
  const json* pp = member(m, "params");
  if (pp && !pp->is_object() && !pp->is_array()) {
    // A notification gets no answer even for bad params; it is dropped here.
    return has_id ? reply_error(id, kInvalidParams, "\"params\" must be an object or an array") : void();
  }
  // Absent params become an empty object, so that a handler's at() throws a json exception that is
  // turned into an error reply.
  const json params = pp ? *pp : json::object();

  if (!has_id) {
    // Notifications: no answer, whatever happens.
    try {
      // Tested ahead of initialized_, so a client can end the server at any stage.
      if (method == "exit") {
        exit_ = true;
      } else if (!initialized_) {
        // Before initialize only exit counts.
      } else if (method == "textDocument/didOpen") {
        did_open(params);
      } else if (method == "textDocument/didChange") {
        did_change(params);
      } else if (method == "textDocument/didClose") {
        did_close(params);
      } else if (method == "textDocument/didSave") {
        const std::string path = path_of(text_document_uri(params));
        if (!path.empty()) refresh(path);
      } else if (method == "workspace/didChangeConfiguration") {
        did_change_configuration(params);
      } else if (method == "workspace/didChangeWatchedFiles") {
        // The names are copied first because refresh() can erase entries of analyses_, which would
        // invalidate the iterator of a loop over it.
        std::vector<std::string> mains;
        for (auto& [main, a] : analyses_) mains.push_back(main);
        for (const std::string& main : mains) refresh(main);
      }
    } catch (const std::exception&) {
      // A notification with unusable params is dropped.
    }
    return;
  }

  if (method == "initialize") {
    if (initialized_) return reply_error(id, kInvalidRequest, "initialize was already received");
    try {
      json result = initialize(params);
      // Set only after initialize() has returned, so a client whose params were refused may try
      // again.
      initialized_ = true;
      return reply(id, std::move(result));
    } catch (const std::exception& e) {
      return reply_error(id, kInvalidParams, std::string("bad initialize params: ") + e.what());
    }
  }
  if (!initialized_) return reply_error(id, kServerNotInitialized, "the server has not been initialized");
  if (shutdown_) return reply_error(id, kInvalidRequest, "the server is shutting down");
  {
    // The block ends the lock before uri_changed_later() locks the same mutex; holding it across
    // that call would deadlock. Erasing the key uses the cancellation up, so a later request with
    // the same id is answered.
    std::lock_guard<std::mutex> lock(queue_mutex_);
    if (cancelled_.erase(id_key(id))) {
      return reply_error(id, kRequestCancelled, "cancelled");
    }
  }
  // A request about a document that a later message changes is stale.
  if (method.rfind("textDocument/", 0) == 0 && uri_changed_later(text_document_uri(params))) {
    return reply_error(id, kContentModified, "the document changed");
  }
  try {
    if (method == "shutdown") {
      // Only sets the flag: the loop goes on, refusing further requests, until exit arrives.
      shutdown_ = true;
      return reply(id, nullptr);
    }
    if (method == "textDocument/definition") return reply(id, definition(params));
    if (method == "textDocument/references") return reply(id, references(params, false));
    if (method == "textDocument/documentHighlight") return reply(id, references(params, true));
    if (method == "textDocument/prepareRename") return reply(id, prepare_rename(params));
    if (method == "textDocument/rename") {
      json r = rename(params);
      // rename() reports a refusal as an object with the member "__error", which becomes an error
      // reply here and must not reach the client as a result.
      if (r.is_object() && r.contains("__error")) return reply_error(id, kRequestFailed, r["__error"].get<std::string>());
      return reply(id, std::move(r));
    }
    if (method == "textDocument/hover") return reply(id, hover(params));
    if (method == "textDocument/completion") return reply(id, completion(params));
    if (method == "textDocument/signatureHelp") return reply(id, signature_help(params));
    if (method == "textDocument/documentSymbol") return reply(id, document_symbols(params));
    if (method == "workspace/symbol") return reply(id, workspace_symbols(params));
    if (method == "textDocument/semanticTokens/full") return reply(id, semantic_tokens(params));
    if (method == "textDocument/foldingRange") return reply(id, folding_ranges(params));
    if (method == "textDocument/inlayHint") return reply(id, inlay_hints(params));
    if (method == "textDocument/codeAction") return reply(id, code_actions(params));
  } catch (const json::exception& e) {
    // Missing or mistyped fields land here, thrown by at() and get(). This handler has to stand
    // before the one for std::exception, its base class, or they would be reported as internal
    // errors.
    return reply_error(id, kInvalidParams, std::string("bad params: ") + e.what());
  } catch (const std::bad_alloc&) {
    return reply_error(id, kInternalError, "out of memory");
  } catch (const std::exception& e) {
    return reply_error(id, kInternalError, e.what());
  }
  reply_error(id, kMethodNotFound, "unknown method " + method);
}

// ---------------------------------------------------------------------------
// Lifecycle and documents

json Server::initialize(const json& params) {
  // dispatch() lets arrays through as params. The exception makes it answer this one with
  // kInvalidParams.
  if (!params.is_object()) throw json::type_error::create(302, "params must be an object", nullptr);
  const json* caps = member(params, "capabilities");
  const json* general = caps ? member(*caps, "general") : nullptr;
  const json* encodings = general ? member(*general, "positionEncodings") : nullptr;
  // The encoding is settled here, before any position is converted, and announced in the
  // capabilities below. A client that does not list utf-8 gets the protocol's default, UTF-16.
  if (encodings && encodings->is_array()) {
    for (const json& e : *encodings)
      if (e == "utf-8") utf8_ = true;
  }
  // Include names that open as written are taken against the workspace
  // folder, as the command line takes them against the folder it runs in.
  if (const json* root = member(params, "rootUri"); root && root->is_string()) {
    // A root that is not a local file URI leaves root_ empty, and project_of() then uses each
    // file's own folder. The error code keeps a folder that cannot be entered from throwing.
    root_ = path_of(*root);
    std::error_code ec;
    if (!root_.empty()) std::filesystem::current_path(root_, ec);
  }
  if (const json* options = member(params, "initializationOptions")) read_settings(*options);
  // Semantic tokens name their type by its position in this list (keyword is 0, comment is 5) and
  // their modifiers by bit (declaration 1, readonly 2). A change of order here needs the same
  // change where the tokens are encoded.
  json legend = {{"tokenTypes", {"keyword", "macro", "enumMember", "number", "string", "comment", "label", "variable",
                                 "function", "parameter", "operator"}},
                 {"tokenModifiers", {"declaration", "readonly"}}};
  json capabilities = {
      {"positionEncoding", utf8_ ? "utf-8" : "utf-16"},
      {"textDocumentSync", {{"openClose", true}, {"change", 1}, {"save", {{"includeText", false}}}}},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"documentHighlightProvider", true},
      {"renameProvider", {{"prepareProvider", true}}},
      {"hoverProvider", true},
      {"completionProvider", {{"triggerCharacters", {".", " ", ","}}, {"resolveProvider", false}}},
      {"signatureHelpProvider", {{"triggerCharacters", {" ", ","}}}},
      {"documentSymbolProvider", true},
      {"workspaceSymbolProvider", true},
      {"semanticTokensProvider", {{"legend", legend}, {"full", true}}},
      {"foldingRangeProvider", true},
      {"inlayHintProvider", true},
      {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
  };
  return {{"capabilities", capabilities}, {"serverInfo", {{"name", "vornasm-lsp"}, {"version", "0.9"}}}};
}

// Takes the settings either under "vornasm" or bare. A setting that is absent or of the wrong type
// keeps its value; a "flags" array replaces the whole list, and entries that are not strings are
// skipped.
void Server::read_settings(const json& settings) {
  const json* s = member(settings, "vornasm");
  if (!s) s = &settings;
  if (const json* flags = member(*s, "flags"); flags && flags->is_array()) {
    client_flags_.clear();
    for (const json& f : *flags)
      if (f.is_string()) client_flags_.push_back(f.get<std::string>());
  }
  if (const json* hints = member(*s, "inlayHints"); hints && hints->is_boolean()) inlay_hints_ = hints->get<bool>();
}

void Server::did_change_configuration(const json& params) {
  if (const json* s = member(params, "settings")) read_settings(*s);
  std::vector<std::string> mains;
  for (auto& [main, a] : analyses_) mains.push_back(main);
  // Dropping the old analyses keeps context_of() from reusing one made with the former options.
  // The indexes go with them, since they hold pointers to those analyses.
  analyses_.clear();
  indexes_.clear();
  for (const std::string& main : mains) refresh(main);
  for (auto& [path, doc] : documents_) refresh(path);
}

void Server::did_open(const json& params) {
  const json& td = params.at("textDocument");
  const std::string uri = td.at("uri").get<std::string>();
  const std::string path = path_of(uri);
  // A URI that names no local file is ignored.
  if (path.empty()) return;
  Document& d = documents_[path];
  d.uri = uri;
  d.text = td.at("text").get<std::string>();
  d.version = td.value("version", int64_t{0});
  // Stored before refresh(), because the analysis reads its files through fs_.
  fs_.buffers[path] = d.text;
  refresh(path);
}

void Server::did_change(const json& params) {
  const std::string uri = text_document_uri(params);
  const std::string path = path_of(uri);
  auto it = documents_.find(path);
  if (it == documents_.end()) return;
  const json& changes = params.at("contentChanges");
  // Changes apply in order, each range being counted in the text the previous change left.
  for (const json& c : changes) {
    if (c.contains("range")) {
      // Incremental changes are not asked for; a client that sends one
      // anyway gets it applied.
      const json& r = c.at("range");
      std::string& text = it->second.text;
      auto offset = [&](const json& pos) {
        uint32_t line = pos.at("line").get<uint32_t>(), ch = pos.at("character").get<uint32_t>();
        size_t p = 0;
        for (uint32_t l = 0; l < line && p != std::string::npos; ++l) {
          p = text.find('\n', p);
          if (p != std::string::npos) ++p;
        }
        if (p == std::string::npos) return text.size();
        size_t e = text.find('\n', p);
        if (e == std::string::npos) e = text.size();
        return p + from_client(std::string_view(text).substr(p, e - p), ch);
      };
      const size_t a = offset(r.at("start")), b = offset(r.at("end"));
      // A range whose end lies before its start is skipped.
      if (a <= b && b <= text.size()) text.replace(a, b - a, c.at("text").get<std::string>());
    } else {
      it->second.text = c.at("text").get<std::string>();
    }
  }
  if (const json* td = member(params, "textDocument")) it->second.version = td->value("version", int64_t{0});
  // Stored even when the analysis is put off just below, so that requests and analyses in between
  // read the new text. The later change then does the refresh.
  fs_.buffers[path] = it->second.text;
  // A later change of the same document makes this one's diagnostics stale.
  if (uri_changed_later(uri)) return;
  refresh(path);
}

void Server::did_close(const json& params) {
  const std::string path = path_of(text_document_uri(params));
  // Both entries go before refresh(), which would otherwise still count the document as open and
  // keep the analyses that only it needs.
  documents_.erase(path);
  fs_.buffers.erase(path);
  refresh(path);
}

// ---------------------------------------------------------------------------
// Analyses

ProjectSettings Server::project_of(const std::string& path) {
  // A flags file replaces the client's flags; the two are not merged.
  const std::string flags = find_flags_file(path);
  if (!flags.empty()) {
    std::string text;
    std::vector<std::string> lines;
    if (fs_.text(flags, text)) {
      size_t p = 0;
      // Splits at newlines: "a\n\nb\n" gives "a", "" and "b", with no empty line for the final
      // newline.
      while (p < text.size()) {
        size_t e = text.find('\n', p);
        if (e == std::string::npos) e = text.size();
        lines.push_back(text.substr(p, e - p));
        p = e + 1;
      }
    }
    ProjectSettings s = settings_from_lines(lines, std::filesystem::path(flags).parent_path().string());
    s.flags_file = flags;
    return s;
  }
  // The client's flags have no file of their own to be relative to, so the workspace folder
  // serves, or the source's folder when there is none.
  const std::string folder = root_.empty() ? std::filesystem::path(path).parent_path().string() : root_;
  return settings_from_lines(client_flags_, folder);
}

Analysis* Server::analyse_main(const std::string& main, const std::vector<std::string>& args) {
  auto a = analyse(fs_, main, args, worker_threads);
  Analysis* raw = a.get();
  // The old analysis's entry is removed while its address can still be read; the assignment below
  // frees the object. With no old analysis this erases a null key, which changes nothing.
  generations_.erase(analyses_.count(main) ? analyses_[main].get() : nullptr);
  analyses_[main] = std::move(a);
  // Must come before publish(), which builds indexes stamped with this number. The returned
  // pointer stays good until this main is analysed again or dropped by refresh().
  generations_[raw] = ++generation_;
  publish(*raw);
  return raw;
}

// The analysis a file is seen in: that of a main source that reads it
// (the first of the project's mains that does), or its own.
Analysis* Server::context_of(const std::string& path) {
  const ProjectSettings project = project_of(path);
  for (const std::string& main : project.mains) {
    auto it = analyses_.find(main);
    Analysis* a = it != analyses_.end() ? it->second.get() : analyse_main(main, project.args);
    if (a->reads(path)) return a;
  }
  // No main of the project reads the file, so another analysis that does will serve, the first in
  // map order. The file's own analysis is left out because the step below also compares its
  // arguments.
  for (auto& [main, a] : analyses_)
    if (main != path && a->reads(path)) return a.get();
  auto it = analyses_.find(path);
  // Different arguments mean the flags have changed since that run, so it is made again.
  if (it != analyses_.end() && it->second->args == project.args) return it->second.get();
  return analyse_main(path, project.args);
}

// Analyses again every main source that reads `path`, and `path` in its context.
void Server::refresh(const std::string& path) {
  // Names and arguments are copied before anything is analysed again, as analyse_main() destroys
  // the analysis that the arguments belong to.
  std::vector<std::pair<std::string, std::vector<std::string>>> again;
  for (auto& [main, a] : analyses_)
    if (a->reads(path)) again.emplace_back(main, a->args);
  for (auto& [main, args] : again) analyse_main(main, args);
  // Makes sure an open document has an analysis even when no main read it so far.
  if (documents_.count(path)) context_of(path);
  // Mains nobody has open, that read no open document
  // and that no project of an open document names as its main source are dropped.
  std::set<std::string> project_mains;
  for (auto& [doc, d] : documents_)
    for (const std::string& m : project_of(doc).mains) project_mains.insert(m);
  for (auto it = analyses_.begin(); it != analyses_.end();) {
    bool wanted = project_mains.count(it->first) != 0;
    for (auto& [doc, d] : documents_) wanted = wanted || it->second->reads(doc);
    if (wanted) {
      ++it;
      continue;
    }
    // Before the analysis goes, its diagnostics are withdrawn. A publish replaces the client's
    // whole list for a file, so what other mains reported there is sent again: with two entries
    // from this main and one from another, the new list holds one.
    Analysis* a = it->second.get();
    for (const std::string& f : a->files) {
      auto d = diagnostics_.find(f);
      if (d == diagnostics_.end() || !d->second.erase(a->main)) continue;
      json all = json::array();
      for (auto& [m, list] : d->second)
        for (const json& x : list) all.push_back(x);
      notify("textDocument/publishDiagnostics", {{"uri", uri_of(f)}, {"diagnostics", all}});
    }
    generations_.erase(a);
    it = analyses_.erase(it);
  }
}

// The reference stays good until the index of the same path is rebuilt. Without an analysis the
// generation is 0, and no line has an instruction set and no name is a macro.
const SourceIndex& Server::index_of(const std::string& path, const Analysis* a) {
  CachedIndex& c = indexes_[path];
  const uint64_t gen = a ? generations_[a] : 0;
  std::string text;
  if (!c.index || c.analysis != a || c.generation != gen) {
    fs_.text(path, text);
    IsaAt isa_at;
    if (a && a->lines.count(path)) {
      // The function keeps a pointer into the analysis and may be called only while that lives.
      // Index lines count from 0 and the analysis's from 1, hence line + 1 below.
      const auto* lines = &a->lines.at(path);
      isa_at = [lines](uint32_t line) -> std::optional<InstructionSet> {
        auto it = lines->find(line + 1);
        if (it == lines->end()) return std::nullopt;
        return it->second.isa;
      };
    }
    IsMacro is_macro = [a](std::string_view name) { return a && a->products.macros.find(name) != nullptr; };
    c.index = std::make_unique<SourceIndex>(index_source(std::move(text), isa_at, is_macro));
    c.analysis = a;
    c.generation = gen;
  }
  return *c.index;
}

json Server::diagnostic(const CollectedReport& r, const std::string& path, const Analysis& a) {
  const SourceIndex& ix = index_of(path, &a);
  // Reports count lines from 1, with 0 for no line; the protocol counts from 0. A line past the
  // end of the text is moved to the last line, and a report without a line marks the whole first
  // one.
  uint32_t line = r.line > 0 ? r.line - 1 : 0;
  if (line >= ix.lines.size()) line = ix.lines.empty() ? 0 : static_cast<uint32_t>(ix.lines.size() - 1);
  const std::string_view text = line < ix.lines.size() ? ix.lines[line] : std::string_view();
  uint32_t start = 0, end = static_cast<uint32_t>(text.size());
  if (r.line > 0 && r.column > 0 && r.end_column > r.column && static_cast<uint32_t>(r.column - 1) < end) {
    // The report gives what it is about from its column to its end column
    // (the operand of a range error, the unknown name, the operand field).
    start = static_cast<uint32_t>(r.column - 1);
    // Columns count from 1 and the end column is exclusive: columns 5 to 8 give bytes 4 up to 7.
    // The end is cut to the line's length.
    end = std::min<uint32_t>(static_cast<uint32_t>(r.end_column - 1), end);
  } else if (r.line > 0 && r.column > 0) {
    const uint32_t col = static_cast<uint32_t>(r.column - 1);
    start = std::min<uint32_t>(col, end);
    end = std::min<uint32_t>(col + 1, end);
    // With only a column, the mark widens from one byte to the token around it. A token that
    // starts at the column wins at once; otherwise the last one that covers it does.
    auto [b, e] = ix.tokens_of(line);
    for (size_t i = b; i < e; ++i) {
      const SourceToken& t = ix.tokens[i];
      if (col >= t.start && col < t.end) {
        start = t.start;
        end = t.end;
        if (t.start == col) break;
      }
    }
  } else if (r.line > 0) {
    while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
    // The line without its comment.
    auto [b, e] = ix.tokens_of(line);
    // For "  nop" with a comment starting at byte 6, start is 2 and end goes from 6 back to 5 over
    // the blank. A line that holds only a comment keeps it, because that comment does not start
    // after `start`.
    for (size_t i = b; i < e; ++i)
      if (ix.tokens[i].kind == TokenKind::comment && ix.tokens[i].start > start) end = ix.tokens[i].start;
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  }
  std::string message = r.message;
  if (r.has_text) message += ": " + r.text;
  json d = {{"range", range(ix, line, start, end)},
            {"severity", r.error ? 1 : 2},
            {"source", "vornasm"},
            {"message", message}};
  if (r.number > 0) d["code"] = r.number;
  // The notes that have a place in a file the run read (the body line of
  // a macro a line came from, where it was expanded, an include chain), as
  // related information; a note without one joins the message.
  json related = json::array();
  for (const ReportNote& n : r.notes) {
    const std::string f = n.file.empty() ? std::string() : normal_path(n.file);
    if (n.line == 0 || f.empty() || !a.reads(f)) {
      message += "\n" + n.text;
      continue;
    }
    // `ix` stays valid across this call: each index is a separate heap object, and the same path
    // with the same analysis and generation is not rebuilt.
    const SourceIndex& nix = index_of(f, &a);
    const uint32_t l = n.line - 1;
    if (l >= nix.lines.size()) {
      message += "\n" + n.text;
      continue;
    }
    const uint32_t size = static_cast<uint32_t>(nix.lines[l].size());
    const uint32_t from = n.column > 0 ? std::min<uint32_t>(static_cast<uint32_t>(n.column - 1), size) : 0;
    related.push_back({{"location", {{"uri", uri_of(f)}, {"range", range(nix, l, from, size)}}}, {"message", n.text}});
  }
  // The names the user may have meant, as the gnu channel's last note says
  // them, at the report's range (the code actions offer each one).
  if (!r.suggestions.empty()) {
    // Three names a, b and c read "did you mean a, b or c?".
    std::string mean = "did you mean ";
    for (size_t i = 0; i < r.suggestions.size(); ++i) {
      if (i > 0) mean += i + 1 == r.suggestions.size() ? " or " : ", ";
      mean += r.suggestions[i];
    }
    mean += "?";
    // `line` may have been moved to the last line above, so the report's own line is tested again;
    // one outside the text puts the hint into the message instead.
    if (r.line > 0 && !r.file.empty() && r.line - 1 < ix.lines.size())
      related.push_back({{"location", {{"uri", uri_of(path)}, {"range", range(ix, line, start, end)}}}, {"message", mean}});
    else
      message += "\n" + mean;
  }
  // Written again because notes and suggestions may have been added since `d` was built.
  d["message"] = message;
  if (!related.empty()) d["relatedInformation"] = std::move(related);
  // The report as the run made it, for clients (and tests) that want its parts.
  if (r.number > 0) {
    d["data"] = {{"number", r.number}, {"line", r.line}, {"column", r.column}, {"message", r.message},
                 {"placed", r.line > 0 && !r.file.empty()}};
    if (r.end_column > 0) d["data"]["end_column"] = r.end_column;
    if (r.has_text) d["data"]["text"] = r.text;
    json notes = json::array();
    for (const ReportNote& n : r.notes) {
      json x = {{"message", n.text}};
      if (!n.file.empty() && n.line > 0) {
        x["file"] = n.file;
        x["line"] = n.line;
        if (n.column > 0) x["column"] = n.column;
      }
      notes.push_back(std::move(x));
    }
    d["data"]["notes"] = std::move(notes);
    d["data"]["suggestions"] = r.suggestions;
  }
  return d;
}

void Server::publish(const Analysis& a) {
  std::map<std::string, json> now;
  // Each file the run read starts with an empty list, so that a file whose problems are gone is
  // published too and the client clears it.
  for (const std::string& f : a.files) now[f] = json::array();
  for (const CollectedReport& r : a.reports) {
    // A report without a file is shown in the main source.
    const std::string path = r.file.empty() ? a.main : normal_path(r.file);
    now[path].push_back(diagnostic(r, path, a));
  }
  // Files that had diagnostics of this main and are no longer read get none.
  for (auto& [file, by_main] : diagnostics_)
    if (by_main.count(a.main) && !now.count(file)) now[file] = json::array();
  for (auto& [file, list] : now) {
    auto& by_main = diagnostics_[file];
    // diagnostics_ keeps one list per file and main. This run replaces only its own, and the lists
    // of all mains are joined below for the client.
    if (list.empty()) by_main.erase(a.main);
    else by_main[a.main] = list;
    json all = json::array();
    for (auto& [m, l] : by_main)
      for (const json& x : l) all.push_back(x);
    json params = {{"uri", uri_of(file)}, {"diagnostics", all}};
    auto doc = documents_.find(file);
    if (doc != documents_.end()) params["version"] = doc->second.version;
    notify("textDocument/publishDiagnostics", std::move(params));
  }
}

// ---------------------------------------------------------------------------
// Positions and names

uint32_t Server::to_client(std::string_view line, uint32_t byte) const {
  // Converts a byte column to UTF-16 units: a character of four bytes counts two, a shorter one
  // counts one. In "é=1" byte 2, the "=", is unit 1.
  if (utf8_) return byte;
  uint32_t units = 0;
  for (uint32_t i = 0; i < byte && i < line.size();) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    // The length comes from the lead byte's high bits. A byte that starts no valid sequence counts
    // as one character, so the loop always moves on.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    units += len == 4 ? 2 : 1;
    i += static_cast<uint32_t>(len);
  }
  // Bytes past the end of the line count one unit each.
  return units + (byte > line.size() ? byte - static_cast<uint32_t>(line.size()) : 0);
}

// The reverse of to_client(), except that a position past the line ends at its end. One inside a
// surrogate pair moves behind the character.
uint32_t Server::from_client(std::string_view line, uint32_t units) const {
  if (utf8_) return std::min<uint32_t>(units, static_cast<uint32_t>(line.size()));
  uint32_t u = 0, i = 0;
  while (i < line.size() && u < units) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    u += len == 4 ? 2 : 1;
    i += static_cast<uint32_t>(len);
  }
  // A sequence cut off at the end of the line can carry i past it.
  return std::min<uint32_t>(i, static_cast<uint32_t>(line.size()));
}

json Server::range(const SourceIndex& ix, uint32_t line, uint32_t start, uint32_t end) const {
  const std::string_view text = line < ix.lines.size() ? ix.lines[line] : std::string_view();
  return {{"start", {{"line", line}, {"character", to_client(text, start)}}},
          {"end", {{"line", line}, {"character", to_client(text, end)}}}};
}

// Unlike context_of() this starts no analysis. The cached pointer may belong to an analysis
// already freed, so it is only looked up in generations_ and not followed.
const SourceIndex& Server::current_index(const std::string& path) {
  auto it = indexes_.find(path);
  if (it != indexes_.end() && it->second.index && it->second.analysis) {
    auto g = generations_.find(it->second.analysis);
    if (g != generations_.end() && g->second == it->second.generation) return *it->second.index;
  }
  for (auto& [main, a] : analyses_)
    if (a->reads(path)) return index_of(path, a.get());
  return index_of(path, nullptr);
}

json Server::location(const Place& p) {
  const SourceIndex& ix = current_index(p.path);
  return {{"uri", uri_of(p.path)}, {"range", range(ix, p.line, p.start, p.end)}};
}

bool Server::position(const json& params, std::string& path, uint32_t& line, uint32_t& column) {
  path = path_of(text_document_uri(params));
  // A missing position throws and becomes an invalid-params reply; false is returned only when the
  // URI names no local file.
  const json& pos = params.at("position");
  line = pos.at("line").get<uint32_t>();
  const uint32_t ch = pos.at("character").get<uint32_t>();
  if (path.empty()) return false;
  Analysis* a = context_of(path);
  const SourceIndex& ix = index_of(path, a);
  // The client's character becomes a byte column here; a line past the end of the text keeps the
  // number as it came.
  column = line < ix.lines.size() ? from_client(ix.lines[line], ch) : ch;
  return true;
}

std::string Server::uri_of(const std::string& path) const {
  std::string u = "file://";
  // Bytes are encoded one by one, so a space becomes %20 and "é" becomes %C3%A9. The unsigned type
  // keeps the index into the hex digits within 0 to 15.
  for (unsigned char c : path) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
        c == '_' || c == '.' || c == '~') {
      u += static_cast<char>(c);
    } else {
      static const char* hex = "0123456789ABCDEF";
      u += '%';
      u += hex[c >> 4];
      u += hex[c & 15];
    }
  }
  return u;
}

std::string Server::path_of(const std::string& uri) const {
  if (uri.rfind("file://", 0) != 0) return {};
  std::string p;
  size_t i = 7;
  // file://host/path: only the local host is a file of this machine.
  if (i < uri.size() && uri[i] != '/') {
    const size_t slash = uri.find('/', i);
    if (slash == std::string::npos || uri.substr(i, slash - i) != "localhost") return {};
    i = slash;
  }
  for (; i < uri.size(); ++i) {
    // A "%" without two hex digits after it is kept as it stands. For %2F the value is 2 * 16 + 15
    // = 47, the slash.
    if (uri[i] == '%' && i + 2 < uri.size() && hex_digit(uri[i + 1]) >= 0 && hex_digit(uri[i + 2]) >= 0) {
      p += static_cast<char>(hex_digit(uri[i + 1]) * 16 + hex_digit(uri[i + 2]));
      i += 2;
    } else {
      p += uri[i];
    }
  }
  // A path with a NUL is refused, since system calls would stop at it and open a file of another
  // name.
  if (p.empty() || p.find('\0') != std::string::npos) return {};
  // The maps of documents, analyses and indexes are keyed by normal paths, so different spellings
  // of one file have to meet here.
  return normal_path(p);
}

}  // namespace vorn::lsp
