// The shell with real web views under a virtual display: a page runs a
// scenario against commands this test registers and reports what it saw.
#include "shell/gtk_shell.h"

#include <glib.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include "shell/page_test_kit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "lib/command_table.h"

namespace tessaloom {
namespace {

// The page's scenario. Each check pushes [name, passed, detail].
constexpr std::string_view kPage = R"html(<!doctype html><html><body><script nonce="{{nonce}}">
const T = window.__TESSALOOM__;
const results = [];
const check = (name, ok, detail) => results.push([name, !!ok, String(detail ?? '')]);
(async () => {
  try {
    if (T.label === 'level-editor-1') {
      let got = [];
      await T.listen('to-all', (e) => got.push('all:' + e.payload));
      await T.listen('to-one', (e) => got.push('one:' + e.payload));
      await T.invoke('second_ready', {});
      const until = Date.now() + 10000;
      while (got.length < 2 && Date.now() < until) await new Promise((r) => setTimeout(r, 20));
      // window.close() in an editor is its close request, which this page holds.
      let asked = 0;
      await T.listen('window-close-requested', () => { asked++; });
      window.close();
      const askedBy = Date.now() + 10000;
      while (!asked && Date.now() < askedBy) await new Promise((r) => setTimeout(r, 20));
      // A box asked over this window, which then goes away while it is open.
      window.confirm('Leave?');
      await T.invoke('second_report', { got, asked });
      return;
    }
    const doc = { a: [1, 2.5, 'x', null, true], b: { c: 'é\u0000"\\' }, n: -9007199254740991 };
    check('json round trip', JSON.stringify(await T.invoke('echo', { value: doc })) === JSON.stringify(doc));

    const big = new Uint8Array(16 * 1024 * 1024);
    for (let i = 0; i < big.length; i += 4096) crypto.getRandomValues(big.subarray(i, i + 4096));
    const back = await T.invoke('echo_bytes', big);
    let same = back instanceof Uint8Array && back.length === big.length;
    for (let i = 0; same && i < big.length; i++) if (back[i] !== big[i]) same = false;
    check('16 MiB bytes round trip', same, back.length);

    try {
      await T.invoke('reject', {});
      check('rejection', false);
    } catch (e) {
      check('rejection', e === 'no such luck', e);
    }

    // Bodies that aren't UTF-8 JSON text, posted as the bridge posts them,
    // and a command name that isn't UTF-8: each answer is a JSON string in
    // UTF-8, and the calls after them still run.
    const posted = [
      ['echo', [0x22, 0xff, 0x22]],
      ['echo', [0x7b, 0x22, 0x76, 0x22, 0x3a, 0x22, 0x63, 0x61, 0x66, 0xe9, 0x22, 0x7d]],
      ['echo', [0x22, 0xc0, 0xaf, 0x22]],
      ['echo', [0x22, 0xed, 0xa0, 0x80, 0x22]],
      ['echo', [0x22, 0xe2, 0x82]],
      ['echo', [0xfe, 0xff, 0x00, 0x7b, 0x00, 0x7d]],
      ['echo', [0x5b, 0x74, 0xf0, 0x9f, 0x99, 0x82, 0x5d]],
      ['%FF%FE', [0x7b, 0x7d]],
    ];
    for (const [name, bytes] of posted) {
      const what = name + ' ' + bytes.map((b) => b.toString(16)).join(' ');
      const res = await fetch('tessaloom://localhost/__ipc/' + name, {
        method: 'POST',
        headers: { 'X-Tessaloom-Bridge': '1', 'Content-Type': 'application/json' },
        body: new Uint8Array(bytes),
      });
      let answer;
      try {
        answer = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(await res.arrayBuffer()));
      } catch (e) {
        answer = e;
      }
      check('answer to ' + what, res.status === 400 && typeof answer === 'string', res.status + ' ' + answer);
    }

    const order = [];
    let ended = false;
    const ch = new T.Channel((m) => order.push(m instanceof Uint8Array ? 'bytes:' + Array.from(m).join(',') : 'json:' + JSON.stringify(m)));
    ch.onend = () => { ended = true; order.push('end'); };
    await T.invoke('channel_test', { events: ch });
    check('channel order', order.join('|') === 'json:1|bytes:1,2,3|json:{"x":2}|bytes:|end', order.join('|'));
    check('channel end', ended);

    let seen = 0;
    await T.listen('tick', (e) => { seen = e.payload; });
    let inOrder = true;
    for (let i = 1; i <= 150; i++) {
      const c = new T.Channel(() => {});
      let bytesSeen = false;
      c.onmessage = (m) => { if (m instanceof Uint8Array && m[0] === (i & 255)) bytesSeen = true; };
      const cmd = i % 2 ? 'emit_then_answer' : 'emit_then_answer_task';
      await T.invoke(cmd, { n: i, events: c });
      if (seen !== i || !bytesSeen) { inOrder = false; check('ordering at ' + i, false, seen); break; }
    }
    check('events and channel bytes before the answer', inOrder);

    const yes = window.confirm('Go on?');
    await T.invoke('answer_box', { ok: true });
    const no = window.confirm('Really?');
    await T.invoke('answer_box', { ok: false });
    check('confirm answers OK and Cancel', (await yes) === true && (await no) === false, [await yes, await no]);

    // A service command with a handler number of the wrong type is answered, not a crash.
    check('listen with an odd handler', (await T.invoke('plugin:event|listen', { event: 'x', handler: 'h' })) === 0);

    await T.invoke('open_second', {});
  } catch (e) {
    check('scenario', false, e);
  }
  await T.invoke('done', { results });
})();
</script></body></html>)html";

// What the commands and listeners leave behind for the test to check after the loop has ended. The
// starting values are chosen so that a step which never ran fails its check: `finished` is false,
// the Json members are null and the box count is -1.
struct TestState {
  AppHandle* app = nullptr;
  Json results;
  Json second_got;
  std::atomic<bool> second_ready{false};
  bool finished = false;
  Json second_asked;                       // close requests the second page heard
  std::vector<std::string> close_requests;  // windows whose close was requested
  bool second_open_at_report = false;
  std::string second_box_parent;       // title of the window the second page's box was over
  // Starts at -1 because the test expects 0, so a count that was never taken can't pass as "no
  // boxes left".
  int boxes_after_second_closed = -1;  // message boxes left once that window was gone
};
// Handlers, setup hook and listener are plain functions with no data of their own, so they reach
// the running test's state through this pointer. The test sets it before it builds the shell.
TestState* state = nullptr;

// Looks through GTK's own list of toplevel windows, so it must run on the main thread. The widgets
// are borrowed: they stay valid only while their boxes exist, so use them within the same piece of
// main-thread work.
std::vector<GtkWidget*> message_boxes() {
  std::vector<GtkWidget*> boxes;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next) {
    if (GTK_IS_MESSAGE_DIALOG(w->data)) boxes.push_back(GTK_WIDGET(w->data));
  }
  // Frees the list's cells only; the windows in it still belong to GTK.
  g_list_free(windows);
  return boxes;
}

// Waits (from a task) until a message box is up, then runs `with` on it on the main thread.
template <class F>
bool with_message_box(AppHandle& app, F with) {
  // 400 tries with 25 ms between them give a box about 10 seconds to come up. A box asked just
  // before the command may not exist yet on the first try.
  for (int i = 0; i < 400; ++i) {
    // Shared because the posted `std::function` has to be copyable and a promise can only be
    // moved.
    auto found = std::make_shared<std::promise<bool>>();
    auto answer = found->get_future();
    app.run_on_main([found, with] {
      auto boxes = message_boxes();
      if (!boxes.empty()) with(boxes.front());
      // Set after `with` has run, so once the waiting task goes on, whatever `with` wrote is there
      // to read.
      found->set_value(!boxes.empty());
    });
    // Blocks until the main loop has run the posted work. Called on the main thread this would
    // never return, which is why the commands that use it are added as tasks.
    if (answer.get()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

CommandTable make_table() {
  CommandTable t;
  t.add("echo", [](Call& c) -> Result<Answer> {
    auto v = c.member("value");
    if (!v) return v.error();
    return Answer{*v};
  });
  // Hands the request body back as raw bytes, without going through JSON; the page compares all 16
  // MiB with what it sent.
  t.add("echo_bytes", [](Call& c) -> Result<Answer> { return Answer{c.request().body}; });
  t.add("reject", [](Call&) -> Result<Answer> { return error("no such luck"); });
  // JSON and bytes alternate because bytes are parked for the page to fetch while JSON travels in
  // the message itself, and the page must still see them in sending order. The last message is
  // empty on purpose: it has to arrive as `bytes:` and not be dropped.
  t.add_task("channel_test", [](Call& c) -> Result<Answer> {
    auto ch = c.channel("events");
    if (!ch) return ch.error();
    (void)c.app().channel_send(*ch, Json(1));
    (void)c.app().channel_send_bytes(*ch, Bytes{1, 2, 3});
    (void)c.app().channel_send(*ch, Json{{"x", 2}});
    (void)c.app().channel_send_bytes(*ch, Bytes{});
    return Answer{};
  });
  // Sends channel bytes, then an event, then answers. The page checks as soon as its `invoke`
  // resolves that both have arrived, so a message overtaken by the answer fails the round.
  auto emit_then_answer = [](Call& c) -> Result<Answer> {
    // The page counts from 1 to 150, so the mask with 255 below leaves the number as it is: round
    // 150 sends the byte 150 and the event payload 150.
    auto n = c.integer("n", 0, 1000, "u16");
    auto ch = c.channel("events");
    if (!n || !ch) return error("bad args");
    (void)c.app().channel_send_bytes(*ch, Bytes{static_cast<std::uint8_t>(*n & 255)});
    if (auto sent = c.app().emit_to(*c.window(), "tick", Json(*n)); !sent) return sent.error();
    return Answer{};
  };
  // One body under two names, to hold both ways of running a command to the same order: the page
  // calls this one in odd rounds and the task in even ones.
  t.add("emit_then_answer", emit_then_answer);
  t.add_task("emit_then_answer_task", emit_then_answer);
  t.add("open_second", [](Call& c) -> Result<Answer> {
    WindowSpec spec;
    // The page's script branches on this exact label: both windows load the same page, and only
    // the one so named plays the second part.
    spec.label = "level-editor-1";
    spec.url = "index.html";
    spec.title = "second";
    return c.app().create_window(spec) ? Result<Answer>(Answer{}) : Result<Answer>(error("couldn't open"));
  });
  t.add("second_ready", [](Call& c) -> Result<Answer> {
    // One event to all windows, one to the second window alone.
    (void)c.app().emit_all("to-all", Json("hello"));
    (void)c.app().emit_to("level-editor-1", "to-one", Json("only"));
    (void)c.app().emit_to("main", "to-one", Json("main"));
    // Sending to a label without a window must report failure, so success here is turned into a
    // rejection.
    if (c.app().emit_to("nobody", "to-one", Json(0))) return error("emit to a missing window succeeded");
    return Answer{};
  });
  // A task, because the main loop has to stay free to show the box and run the posted response.
  // The page calls `confirm` first and doesn't await it until this has answered.
  t.add_task("answer_box", [](Call& c) -> Result<Answer> {
    auto member = c.member("ok");
    // A missing `ok` counts as Cancel, the same as false.
    const bool ok = member && *member == true;
    const bool answered = with_message_box(c.app(), [ok](GtkWidget* box) {
      // Emits the dialog's response as a click on its button would, so the page's promise settles
      // the usual way.
      gtk_dialog_response(GTK_DIALOG(box), ok ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
    });
    if (!answered) return error("no message box came up");
    return Answer{};
  });
  // Ends the scenario. The order matters: note that the window is still open, then look at the box
  // over it, and only then destroy the window and count what is left.
  t.add_task("second_report", [](Call& c) -> Result<Answer> {
    auto got = c.member("got");
    if (got) state->second_got = *got;
    if (auto asked = c.member("asked")) state->second_asked = *asked;
    AppHandle& app = c.app();
    const auto labels = app.window_labels();
    state->second_open_at_report = std::find(labels.begin(), labels.end(), "level-editor-1") != labels.end();
    // The result isn't needed: if no box comes up, the parent's title stays empty and the test's
    // comparison with "second" fails.
    with_message_box(app, [](GtkWidget* box) {
      GtkWindow* parent = gtk_window_get_transient_for(GTK_WINDOW(box));
      state->second_box_parent = parent ? gtk_window_get_title(parent) : "";
    });
    // Destroying and counting share one piece of main-thread work, so the loop gets no turn
    // between them: the box must be gone by the time `destroy_window` returns. `app` refers to the
    // shell, not to this call, so the work may run after the handler has returned.
    app.run_on_main([&app] {
      (void)app.destroy_window("level-editor-1");
      state->boxes_after_second_closed = static_cast<int>(message_boxes().size());
      state->finished = true;
      app.exit(0);
    });
    return Answer{};
  });
  // Only stores the results and leaves the loop running, since the second window still has its
  // part to play; `second_report` ends it.
  t.add("done", [](Call& c) -> Result<Answer> {
    auto r = c.member("results");
    if (r) state->results = *r;
    return Answer{};
  });
  return t;
}

bool test_handler(AppHandle& app, CommandRequest request, Responder respond) {
  // Built on the first request and shared by all later ones.
  static const CommandTable table = make_table();
  return dispatch_with(table, app, std::move(request), std::move(respond));
}

// The label is copied into a string of its own, since the list is read only after the loop has
// ended.
void test_window_listener(AppHandle&, std::string_view label, WindowEvent event) {
  if (event == WindowEvent::close_requested) state->close_requests.emplace_back(label);
}

Status test_setup(AppHandle& app) {
  state->app = &app;
  return {};
}

TEST(Shell, PagesAndBackEndTalkInOrder) {
  const testing::OnePage page("tessaloom-shell-test", kPage);
  TestState s;
  state = &s;

  auto shell = make_gtk_shell(ShellOptions{});
  shell->set_command_handler(test_handler);
  shell->set_setup(test_setup);
  shell->add_window_event_listener(test_window_listener);
  ASSERT_TRUE(shell->build(generate_context(page.assets())));
  // Armed before `run_loop`, which blocks until `exit` is called; a page that hangs would
  // otherwise hold the test forever.
  testing::fail_after(120, "the scenario didn't finish in time");
  EXPECT_EQ(shell->run_loop(), 0);
  // An exit code of 0 alone doesn't show that the scenario ran to its end; this flag is set only
  // in the last step of `second_report`.
  ASSERT_TRUE(s.finished);
  ASSERT_TRUE(s.results.is_array()) << s.results.dump();
  // Guards the loop below, which would pass on an empty list. A full run pushes 16 checks, eight
  // of them for the malformed bodies and name.
  EXPECT_GE(s.results.size(), 6u);
  for (const auto& r : s.results) EXPECT_TRUE(r[1].get<bool>()) << r[0] << ": " << r[2];
  // The second window got the event to all and the one addressed to it, not main's.
  std::vector<std::string> got;
  for (const auto& g : s.second_got) got.push_back(g.get<std::string>());
  // Sorted so that the comparison is about which events came, not their order. A duplicate or
  // main's `one:main` would make the list longer and fail it.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"all:hello", "one:only"}));
  // The editor's window.close() was its close request: heard by its page,
  // which held it, so nothing closed by itself.
  EXPECT_EQ(s.second_asked, Json(1));
  EXPECT_TRUE(s.second_open_at_report);
  // Exactly one entry: `destroy_window` at the end must not count as a close request.
  EXPECT_EQ(s.close_requests, std::vector<std::string>{"level-editor-1"});
  // The box went with the window it was asked over.
  EXPECT_EQ(s.second_box_parent, "second");
  EXPECT_EQ(s.boxes_after_second_closed, 0);
  page.end_test();
}

}  // namespace
}  // namespace tessaloom
