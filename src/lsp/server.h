// The language server: the protocol's lifecycle, the open documents, the
// analyses of the main sources and every request on top of them.
#pragma once

#include <cstdint>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/analysis.h"
#include "lsp/overlay_fs.h"
#include "lsp/project.h"
#include "lsp/source_index.h"
#include "lsp/transport.h"

namespace vorn::lsp {

using json = nlohmann::json;

// JSON-RPC and protocol error codes.
enum ErrorCode : int {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kInternalError = -32603,
  kServerNotInitialized = -32002,
  kRequestCancelled = -32800,
  kContentModified = -32801,
  kRequestFailed = -32803,
};

class Server {
 public:
  explicit Server(Transport& transport) : transport_(transport) {}

  // Worker threads of each assembly, as VORNASM_THREADS gives them to the
  // command line (-1: as many as pay).
  int worker_threads = -1;
  // Reads and answers messages until exit (or the end of the input);
  // returns the exit status.
  int run();

  // One message body as it came (for tests of the dispatch without a stream).
  void handle_body(const std::string& body);

 private:
  struct Pending {
    std::string body;
    json message;
    bool parsed = false;
    bool header_error = false;
    bool too_deep = false;
  };
  struct Document {
    std::string uri;
    std::string text;
    int64_t version = 0;
  };
  struct CachedIndex {
    const Analysis* analysis = nullptr;
    uint64_t generation = 0;
    std::unique_ptr<SourceIndex> index;
  };
  struct Place {
    std::string path;
    uint32_t line = 0, start = 0, end = 0;
  };
  // What a token names.
  struct Entity {
    enum class Kind { none, symbol, local, macro, include } kind = Kind::none;
    std::string name;
    int digit = 0;
    int32_t number = 0;
    std::string target;  // the include's file
    bool binary = false; // named by .incbin
    // A variable of .assign: where it is used (1-based line), and whether
    // that is the name an assignment gives a value.
    std::string path;
    uint32_t variable_line = 0;
    bool at_assignment = false;
    // A numeric local label written in a macro body (of the macro at line
    // `body_macro` of `path`): each expansion's own, found in the body's
    // text (no definition: the caller's, which each invocation decides).
    bool in_body = false;
    uint32_t body_macro = 0;
    std::optional<Place> body_definition;
  };

  void reader_loop();
  // Work done while no message waits: the words of the second pass of an
  // analysis that has none yet (for hover and inlay hints). False when
  // there was nothing to do.
  bool idle_work();
  void dispatch(const json& message);
  void reply(const json& id, json result);
  void reply_error(const json& id, int code, const std::string& message);
  void notify(const std::string& method, json params);

  json initialize(const json& params);
  void did_open(const json& params);
  void did_change(const json& params);
  void did_close(const json& params);
  void did_change_configuration(const json& params);
  void read_settings(const json& settings);

  // Analyses.
  ProjectSettings project_of(const std::string& path);
  Analysis* context_of(const std::string& path);
  Analysis* analyse_main(const std::string& main, const std::vector<std::string>& args);
  void refresh(const std::string& path);
  void publish(const Analysis& a);
  const SourceIndex& index_of(const std::string& path, const Analysis* a);
  // The index of `path` made for a live analysis, whichever: for what only
  // needs the lines (ranges, locations). Made without one when there is none.
  const SourceIndex& current_index(const std::string& path);
  json diagnostic(const CollectedReport& r, const std::string& path, const Analysis& a);
  bool uri_changed_later(const std::string& uri) const;

  // Features.
  json definition(const json& params);
  json references(const json& params, bool highlight);
  json prepare_rename(const json& params);
  json rename(const json& params);
  json hover(const json& params);
  json completion(const json& params);
  json signature_help(const json& params);
  json document_symbols(const json& params);
  json workspace_symbols(const json& params);
  json semantic_tokens(const json& params);
  json folding_ranges(const json& params);
  json inlay_hints(const json& params);
  json code_actions(const json& params);

  Entity entity_at(const std::string& path, uint32_t line, uint32_t column, Analysis*& a, const SourceToken** token);
  // The files of the project a file belongs to, each with the analysis it is
  // seen in: those of `a`, then those of every other main source of the
  // project (analysed where not yet) and of every analysis that reads `path`.
  std::vector<std::pair<std::string, Analysis*>> project_files(const std::string& path, Analysis* a);
  std::vector<Place> occurrences(const Entity& e, Analysis& a, bool include_definition,
                                 const std::vector<std::pair<std::string, Analysis*>>& files);
  std::optional<Place> definition_of(const Entity& e, Analysis& a);
  std::string resolve_include(const std::string& name, const std::string& including, const Analysis& a);

  // Positions: the client counts UTF-16 code units unless it chose UTF-8.
  uint32_t to_client(std::string_view line, uint32_t byte) const;
  uint32_t from_client(std::string_view line, uint32_t units) const;
  json range(const SourceIndex& ix, uint32_t line, uint32_t start, uint32_t end) const;
  json location(const Place& p);
  bool position(const json& params, std::string& path, uint32_t& line, uint32_t& column);

  std::string uri_of(const std::string& path) const;
  std::string path_of(const std::string& uri) const;

  Transport& transport_;
  OverlayFileSystem fs_;
  std::map<std::string, Document> documents_;  // by normal path
  std::map<std::string, std::unique_ptr<Analysis>> analyses_;  // by main
  std::map<std::string, CachedIndex> indexes_;
  // Per file: the diagnostics each main gave it.
  std::map<std::string, std::map<std::string, json>> diagnostics_;
  uint64_t generation_ = 0;
  std::map<const Analysis*, uint64_t> generations_;
  std::vector<std::string> client_flags_;
  std::string root_;
  bool inlay_hints_ = false;
  bool utf8_ = false;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool exit_ = false;

  // Messages read but not yet handled, and the requests cancelled meanwhile.
  std::mutex queue_mutex_;
  std::condition_variable queue_ready_;
  std::deque<Pending> queue_;
  std::set<std::string> cancelled_;
  bool input_ended_ = false;
};

}  // namespace vorn::lsp
