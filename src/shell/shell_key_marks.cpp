// Key marks: a key event of the shell's own, queued behind the keys a web
// view was handed. The view hands its page one key at a time, in order, each
// once the page has taken the one before; so a page that has taken the mark
// has taken every key the view got before it, whatever became of each.
//
// A count of the keys handed can't stand in for it: an input method may
// swallow a key, or take it and hand it back later; a key the page leaves
// unhandled passes through the view's key signal a second time on its way to
// the window; and the keys automation types never pass through the signal.
// The bridge knows a mark by its look (bridge.js) and keeps it from the
// page's own code.
#include "shell/gtk_shell_class.h"

namespace tessaloom::shell {

namespace {

// A mark is a press of a character from a private-use plane with Ctrl, Alt
// and Meta held: no keyboard types that. Its number (1 to kKeyMarkSpan) is
// the character's place in the plane.
constexpr gunichar kKeyMarkFirst = 0xF0000;
constexpr std::uint32_t kKeyMarkSpan = 0xFFFD;  // the plane, short of its two non-characters
constexpr guint kKeyMarkModifiers = GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_META_MASK;

// An input method in the middle of a composition (a dead key waiting for
// its letter) takes every key the view gets, a mark too, and passes none on:
// a close would wait out its patience. The keys before the mark have passed
// the method already, so the composition is ended first, its unfinished
// text dropped.
void end_composition(WebKitWebView* view) {
  WebKitInputMethodContext* method = webkit_web_view_get_input_method_context(view);
  if (!method) return;
  gchar* preedit = nullptr;
  webkit_input_method_context_get_preedit(method, &preedit, nullptr, nullptr);
  if (preedit && *preedit) webkit_input_method_context_reset(method);
  g_free(preedit);
}

}  // namespace

std::optional<std::uint32_t> GtkShell::queue_key_mark(WindowRec& rec) {
  GtkWidget* view = GTK_WIDGET(rec.view);
  GdkWindow* target = gtk_widget_get_window(view);
  if (!target) return std::nullopt;  // not realized: nothing can be queued, nor typed
  end_composition(rec.view);
  const std::uint32_t mark = rec.key_mark % kKeyMarkSpan + 1;
  rec.key_mark = mark;
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(target));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.state = kKeyMarkModifiers;
  event->key.keyval = gdk_unicode_to_keyval(kKeyMarkFirst + mark - 1);
  event->key.string = g_strdup("");
  if (GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(view))) {
    if (GdkDevice* keyboard = gdk_seat_get_keyboard(seat)) gdk_event_set_device(event, keyboard);
  }
  // Straight to the view, as the window hands it a key: no shortcut of the
  // window's can take it, and it needs no focus.
  gtk_widget_event(view, event);
  gdk_event_free(event);
  return mark;
}

}  // namespace tessaloom::shell
