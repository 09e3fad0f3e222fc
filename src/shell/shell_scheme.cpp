// The app's scheme: its embedded assets, and under /__ipc/ the command
// transport: who may call, the bridge's own calls, built-in service
// commands through the permission table, and the answers.
#include <fmt/format.h>

#include <cstdlib>
#include <cstring>

#include "common/json_text.h"
#include "lib/assets.h"
#include "logs/log.h"
#include "shell/dialogs.h"
#include "shell/gtk_shell_class.h"

namespace tessaloom::shell {

// The flag keeps percent escapes in the path as they came, so the prefix tests see the raw path
// and handle_ipc unescapes the command name itself. A missing host becomes an empty string; text
// that doesn't parse gives no address at all.
std::optional<Address> GtkShell::parse_address(const char* text) {
  GUri* uri = g_uri_parse(text ? text : "", G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return std::nullopt;
  // The strings are copied here because the parsed address owns its own and frees them on the next
  // line.
  Address address{g_uri_get_host(uri) ? g_uri_get_host(uri) : "", g_uri_get_path(uri) ? g_uri_get_path(uri) : ""};
  g_uri_unref(uri);
  return address;
}

void GtkShell::on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  static_cast<GtkShell*>(data)->handle_scheme_request(request);
}

// Sends a whole body held in memory. The bytes are copied first, so the caller's buffer may go as
// soon as this returns, although WebKit reads the stream later.
void GtkShell::finish(WebKitURISchemeRequest* request, int status, const std::string& content_type, const Bytes& body,
                   const std::vector<std::pair<std::string, std::string>>& extra) {
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), status == 200 ? "OK" : "Bad Request");
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  // Setting the headers replaces the content type, so it goes in again here.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  for (const auto& [name, value] : extra) soup_message_headers_append(headers, name.c_str(), value.c_str());
  // The response takes over the headers, so they are not released here, unlike the stream and the
  // response.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// Ends the request as a failed load, with no status or body. It serves refusals made before a call
// is accepted; an accepted call gets its errors through answer(), in a form the page can read.
void GtkShell::fail(WebKitURISchemeRequest* request, const std::string& text) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// A request without a body gives empty bytes, while a failed read or a body over the limit gives
// nullopt, so the caller can tell the two apart. The stream is ours to release on each way out.
std::optional<Bytes> GtkShell::read_body(WebKitURISchemeRequest* request) {
  Bytes body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  std::uint8_t chunk[65536];
  while (true) {
    gssize n = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr);
    if (n < 0) {
      g_object_unref(stream);
      return std::nullopt;
    }
    if (n == 0) break;
    // Tested before the chunk is added, so the buffer never grows past the limit. A body of
    // exactly kMaxRequestBody bytes still passes.
    if (body.size() + static_cast<gsize>(n) > kMaxRequestBody) {
      g_object_unref(stream);
      return std::nullopt;
    }
    body.insert(body.end(), chunk, chunk + n);
  }
  g_object_unref(stream);
  return body;
}

// Tells a header that is absent from one that is empty, which the bridge's header check depends
// on; header() treats both as empty.
std::optional<std::string> GtkShell::find_header(WebKitURISchemeRequest* request, const char* name) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  if (!headers) return std::nullopt;
  const char* value = soup_message_headers_get_one(headers, name);
  if (!value) return std::nullopt;
  return std::string(value);
}

std::string GtkShell::header(WebKitURISchemeRequest* request, const char* name) {
  return find_header(request, name).value_or("");
}

void GtkShell::handle_scheme_request(WebKitURISchemeRequest* request) {
  auto address = parse_address(webkit_uri_scheme_request_get_uri(request));
  if (!address) return fail(request, "bad address");
  const std::string& path = address->path;
  // The handler sees every host of the scheme; only the app's own is served.
  if (address->host != "localhost") return fail(request, "unknown host");
  // What follows the prefix is the command's name, still percent-encoded. Command paths leave
  // here, before the asset look-up, so they work even with no assets loaded.
  if (path.rfind(kIpcPrefix, 0) == 0) return handle_ipc(request, path.substr(kIpcPrefix.size()));
  if (!context_.assets) return fail(request, "no web assets");
  auto served = serve_asset(*context_.assets, path, context_.csp);
  if (!served) {
    logs::error(kShellTarget, fmt::format("couldn't serve {}: {}", path, served.error().text));
    return fail(request, served.error().text);
  }
  std::vector<std::pair<std::string, std::string>> extra;
  if (served->csp) extra.emplace_back("Content-Security-Policy", *served->csp);
  finish(request, 200, served->content_type, served->body, extra);
}

// Finds the calling window from the web view that made the request, through the tag
// create_window_now put on it. The label never comes from the request, so a page can't speak for
// another window. Null means the caller is refused.
WindowRec* GtkShell::caller_of(WebKitURISchemeRequest* request) {
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  if (!view) return nullptr;
  auto* tag = static_cast<ViewTag*>(g_object_get_data(G_OBJECT(view), "tessaloom-tag"));
  if (!tag) return nullptr;
  WindowRec* rec = find(tag->label);
  if (!rec) return nullptr;
  // Only the app's own pages may reach the back end.
  const char* current = webkit_web_view_get_uri(view);
  // The slash is part of the test: without it, an address whose host merely begins with the app's
  // would match too.
  const std::string prefix = std::string(kOrigin) + "/";
  if (!current || std::string_view(current).rfind(prefix, 0) != 0) return nullptr;
  return rec;
}

// Takes a label rather than a record because an answer may come long after the call, when the
// window has gone. The record is then not found and the number sent is 0.
void GtkShell::answer(WebKitURISchemeRequest* request, const std::string& label, Result<Answer> result) {
  // The answer names the last message sent to the window before it, so the
  // page handles that message before the call resolves.
  WindowRec* rec = find(label);
  // Read at the moment of answering, so events sent while the command ran are counted. If the
  // window has been sent 7 messages by now, the page handles the seventh before it resolves the
  // call.
  const std::string seq = std::to_string(rec ? rec->sent : 0);
  std::vector<std::pair<std::string, std::string>> extra = {{"X-Tessaloom-Seq", seq}};
  // An error travels as status 400 with its text as a JSON string. The content type tells the page
  // whether a good answer is raw bytes or JSON.
  if (!result) {
    finish(request, 400, "application/json", text_bytes(dump_json(Json(result.error().text))), extra);
  } else if (result->is_bytes()) {
    finish(request, 200, "application/octet-stream", result->bytes(), extra);
  } else {
    finish(request, 200, "application/json", text_bytes(result->json_text()), extra);
  }
}

// First settles whether the caller may call at all, then tries the bridge's own commands, then the
// plugin ones, and hands what is left to the app's command handler. The order matters: a name
// taken earlier never reaches a later stage.
void GtkShell::handle_ipc(WebKitURISchemeRequest* request, const std::string& encoded_name) {
  WindowRec* rec = caller_of(request);
  if (!rec) return fail(request, "not an app page");
  // Commands are posted by the bridge; an address loaded as a page, an
  // image or a script never runs one, nor does a form or a fetch of the
  // page's own, which can't carry the bridge's header.
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (!method || std::strcmp(method, "POST") != 0) return fail(request, "commands are posted");
  if (!find_header(request, kBridgeHeader.data())) return fail(request, "not a call of the bridge");
  // A request without an Origin header goes on; one that carries it must match the app's origin
  // exactly.
  if (auto origin = find_header(request, "Origin"); origin && *origin != kOrigin) {
    return fail(request, "not the app's origin");
  }
  // A malformed escape gives null, which becomes an empty name and falls through to the command
  // handler like other unmatched names.
  char* decoded = g_uri_unescape_string(encoded_name.c_str(), nullptr);
  const std::string name = decoded ? decoded : "";
  g_free(decoded);
  auto body = read_body(request);
  if (!body) return answer(request, rec->label, error("the request body couldn't be read"));

  if (name == "__ready") {
    // Runs before the answer, so the messages held for the page are sent first and the answer's
    // number covers them. With three held, the page is told 3.
    page_ready(*rec);
    return answer(request, rec->label, Answer{});
  }
  if (name == kChannelDataCommand) {
    const std::string slot_text = header(request, "X-Tessaloom-Slot");
    const std::uint64_t slot = std::strtoull(slot_text.c_str(), nullptr, 10);
    auto it = rec->parked.find(slot);
    if (it == rec->parked.end()) return answer(request, rec->label, error("no such channel data"));
    // A slot can be fetched once: the bytes are moved out and the entry erased, which frees the
    // memory, and a second fetch gets the error above.
    Bytes data = std::move(it->second);
    rec->parked.erase(it);
    return answer(request, rec->label, Answer{std::move(data)});
  }
  if (name == "__key_mark") {
    // The mark's number goes back to the page, so it can tell when this very mark arrives and the
    // keys before it have been taken.
    const auto mark = queue_key_mark(*rec);
    if (!mark) return answer(request, rec->label, error("the window can't take keys now"));
    return answer(request, rec->label, Answer{Json(*mark)});
  }
  if (name == "__open_link") return open_link(request, *rec, *body);
  if (name == "__alert") {
    show_message(GTK_WINDOW(rec->window), std::string(body->begin(), body->end()));
    return answer(request, rec->label, Answer{});
  }
  if (name == "__confirm") {
    // The user's choice arrives in the callback, so the request is held by a reference until then.
    // The label is copied because the window's record may be gone by that time.
    g_object_ref(request);
    ask_ok_cancel(GTK_WINDOW(rec->window), std::string(body->begin(), body->end()),
                         [this, request, label = rec->label](bool ok) {
                           answer(request, label, Answer{Json(ok)});
                           g_object_unref(request);
                         });
    return;
  }
  if (name.rfind("plugin:", 0) == 0) return handle_plugin(request, *rec, name, *body);

  // The flag is true when the body isn't JSON. Only the start of the content type is compared, so
  // "application/json; charset=utf-8" counts as JSON, and a missing header counts as raw bytes.
  CommandRequest call{name, rec->label, header(request, "Content-Type").rfind("application/json", 0) != 0,
                      std::move(*body)};
  // Balanced by the release in deliver, so the responder must be called exactly once: never
  // calling it leaks the request and leaves the page waiting, and a second call would answer and
  // release it again.
  g_object_ref(request);
  const std::string label = rec->label;
  Responder respond = [this, request, label](Result<Answer> result) {
    // Copies of deliver share this one result, so posting it to another thread doesn't copy a
    // large answer.
    auto shared = std::make_shared<Result<Answer>>(std::move(result));
    auto deliver = [this, request, label, shared] {
      answer(request, label, std::move(*shared));
      g_object_unref(request);
    };
    // A handler may answer from a thread of its own, but the window records and the WebKit request
    // belong to the main thread, so such an answer is posted there.
    if (on_main_thread()) {
      deliver();
    } else {
      post(deliver);
    }
  };
  // A handler that returns false must not have kept the responder for use, since the call is
  // answered here. The name was copied into the call, so it is still whole for the message.
  if (!command_handler_ || !command_handler_(*this, std::move(call), respond)) {
    respond(error(fmt::format("Command {} not found", name)));
  }
}

void GtkShell::open_link(WebKitURISchemeRequest* request, WindowRec& rec, const Bytes& body) {
  const std::string url(body.begin(), body.end());
  const auto colon = url.find(':');
  const std::string scheme = colon == std::string::npos ? "" : url.substr(0, colon);
  if (scheme != "http" && scheme != "https" && scheme != "mailto" && scheme != "tel") {
    return answer(request, rec.label, error("not a link"));
  }
  auto opened = opener_.open_url(url);
  answer(request, rec.label, opened ? Result<Answer>(Answer{}) : Result<Answer>(opened.error()));
}

void GtkShell::handle_plugin(WebKitURISchemeRequest* request, WindowRec& rec, const std::string& name, const Bytes& body) {
  // Comes before the arguments are read and before any name is matched, so a command added below
  // is covered by the permission table without a check of its own.
  if (!permission_allows(context_.permissions, name, rec.label, rec.label, true)) {
    return answer(request, rec.label, error(acl_refusal(name)));
  }
  std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  // A blank body stands for no arguments.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) text = "{}";
  auto args = parse_json_strict(text);
  // Arguments that don't parse, or aren't an object, count as an empty object. Each command then
  // falls back on its default for a missing field instead of failing.
  Json a = args && args->is_object() ? *args : Json::object();
  auto event_name = [&]() -> std::string {
    auto it = a.find("event");
    return it != a.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  if (name == "plugin:event|listen") {
    // on_delete_event looks in this record: a page that listens for the close request can hold its
    // window open.
    rec.listened.insert(event_name());
    // The page's number for its handler, echoed back; anything else is 0.
    auto handler = a.find("handler");
    const bool numbered = handler != a.end() && handler->is_number_integer();
    return answer(request, rec.label, Answer{numbered ? *handler : Json(0)});
  }
  if (name == "plugin:event|unlisten") {
    auto it = rec.listened.find(event_name());
    // Erasing by iterator takes out a single entry, where erasing by name would drop all equal
    // ones. A name that was never listened to is no error.
    if (it != rec.listened.end()) rec.listened.erase(it);
    return answer(request, rec.label, Answer{});
  }
  if (name == "plugin:window|set_theme") {
    // A missing or non-text value becomes empty, which apply_theme takes as a return to the
    // system's preference.
    const std::string theme = a.contains("value") && a["value"].is_string() ? a["value"].get<std::string>() : "";
    apply_theme(theme);
    return answer(request, rec.label, Answer{});
  }
  // Takes the same road as the window's close button, through on_delete_event, so the listener
  // hears of it and the page may still hold the window open. The destroy command below skips that
  // step.
  if (name == "plugin:window|close") {
    const std::string label = rec.label;
    gtk_window_close(GTK_WINDOW(rec.window));
    return answer(request, label, Answer{});
  }
  if (name == "plugin:window|destroy") {
    const std::string label = rec.label;
    // Answered first, while the view and its record still exist. Destroying the window runs
    // on_destroy, which frees the record, so the flag is set beforehand and rec must not be
    // touched afterwards.
    answer(request, label, Answer{});
    rec.destroying = true;
    gtk_widget_destroy(rec.window);
    return;
  }
  if (name == "plugin:window|title") {
    return answer(request, rec.label, Answer{Json(gtk_window_get_title(GTK_WINDOW(rec.window)))});
  }
  if (name == "plugin:app|version") return answer(request, rec.label, Answer{Json(to_string(context_.package.version))});
  if (name == "plugin:app|name") return answer(request, rec.label, Answer{Json(context_.product_name)});
  if (name == "plugin:app|identifier") return answer(request, rec.label, Answer{Json(context_.identifier)});
  // Reached by a name the permission table allows but no branch above handles; the page gets an
  // error rather than no answer.
  answer(request, rec.label, error(fmt::format("{} is not available in this shell", name)));
}

}  // namespace tessaloom::shell
