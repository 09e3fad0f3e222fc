/*
 * Waits on a loopback port for the browser's return and gives the blocked caller one result: an
 * outcome, a time-out or a cancel. listen() opens the port, then wait() posts begin() to the
 * Waiter's strand and blocks on a future. The Waiter accepts connections, and each
 * ReturnConnection reads, answers and closes on a strand of its own, posting back what it found.
 * The first result to reach finish() wins. Another thread must be running the io_context, or
 * wait() never returns.
 */
#include "browser_sign_in/loopback_wait.h"

#include <asio/basic_waitable_timer.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/strand.hpp>
#include <asio/write.hpp>

#include <array>
#include <future>

namespace tessaloom::sign_in {
namespace {

using Strand = asio::strand<asio::io_context::executor_type>;
using Socket = asio::basic_stream_socket<asio::ip::tcp, Strand>;
using Acceptor = asio::basic_socket_acceptor<asio::ip::tcp, Strand>;
using Timer = asio::basic_waitable_timer<std::chrono::steady_clock, asio::wait_traits<std::chrono::steady_clock>, Strand>;

// What a peer may still send after its answer is read and dropped, up to
// this much, so closing doesn't reset the connection under the page.
constexpr std::size_t kMaxLingerBytes = 64 * 1024;

// Shared by the Waiter and its connections across strands. It is const once made, so it needs no
// lock.
struct ReturnContext {
  std::string expected_state;
  CallbackPages pages;
  SignInTimings timings;
};

}  // namespace

// Pending handlers hold a shared_ptr to this, so it can outlive the LoopbackWait that made it.
// Once begin() is posted, its changing state belongs to the strand: connections, cancels and
// close() get in by posting.
struct LoopbackWait::Waiter : std::enable_shared_from_this<LoopbackWait::Waiter> {
  explicit Waiter(asio::io_context& context)
      : io(context), strand(asio::make_strand(context)), acceptor(strand), deadline(strand), pause(strand) {}

  void begin(std::shared_ptr<CancelSignal> cancel);
  void accept_next();
  void connection_ended();
  void offer(SignInOutcome outcome);
  void finish(WaitEnd end);

  asio::io_context& io;
  // Declared before the acceptor and timers, which are constructed from it.
  Strand strand;
  Acceptor acceptor;
  Timer deadline;
  Timer pause;
  std::shared_ptr<const ReturnContext> context;
  // Can be fulfilled only once, a second set_value would throw; `over` guards it.
  std::promise<WaitEnd> end;
  bool over = false;
  // Connections accepted and not yet ended; at the limit the listener stops
  // accepting (a newcomer waits in the listen queue) until one ends.
  std::size_t open = 0;
  // True while no accept is pending because the limit was reached. It tells connection_ended()
  // that it has to start one.
  bool full = false;
};

namespace {

// One accepted connection: read its request line under a deadline, answer
// it once, and offer what a good return carried. Never ends the wait by
// failing; a bad peer is just dropped.
class ReturnConnection : public std::enable_shared_from_this<ReturnConnection> {
 public:
  ReturnConnection(Socket socket, std::shared_ptr<const ReturnContext> context,
                   std::weak_ptr<LoopbackWait::Waiter> wait)
      : socket_(std::move(socket)),
        deadline_(socket_.get_executor()),
        context_(std::move(context)),
        wait_(std::move(wait)) {}

  // The last handler of the connection is done: it no longer counts.
  ~ReturnConnection() {
    // The connection holds the Waiter weakly, so a slow peer doesn't keep it alive, and it may be
    // gone by now.
    if (auto wait = wait_.lock()) wait->connection_ended();
  }

  void start() {
    auto self = shared_from_this();
    deadline_.expires_after(context_->timings.read_deadline);
    deadline_.async_wait([self](std::error_code ec) {
      // The phase is tested as well as the error: a timer that had already expired when it was
      // cancelled still calls its handler without one.
      if (!ec && self->phase_ == Phase::reading) self->drop();
    });
    read_piece();
  }

 private:
  // Phases only move forward. A handler that finds the connection in another phase returns without
  // starting new work and so lets go of its hold on the object.
  enum class Phase { reading, answering, lingering, closed };

  void read_piece() {
    auto self = shared_from_this();
    // One read at a time uses `piece_`, and the reader copies the bytes, so the array can be used
    // again for the next read.
    socket_.async_read_some(asio::buffer(piece_), [self](std::error_code ec, std::size_t n) {
      if (self->phase_ != Phase::reading) return;
      if (ec || n == 0) return self->drop();
      switch (self->reader_.feed(std::string_view(self->piece_.data(), n))) {
        case RequestLineReader::Step::more: return self->read_piece();
        case RequestLineReader::Step::give_up: return self->drop();
        case RequestLineReader::Step::done: return self->answer();
      }
    });
  }

  void answer() {
    // Set before the cancel, so a deadline handler already queued finds another phase and doesn't
    // close the socket under the answer.
    phase_ = Phase::answering;
    deadline_.cancel();
    auto judged = judge_return(reader_.target(), context_->expected_state, context_->pages);
    if (!judged) return drop();
    // Kept in a member because async_write needs the bytes to stay in place until its handler
    // runs.
    response_ = http_response(judged->status, judged->message);
    outcome_ = std::move(judged->outcome);
    auto self = shared_from_this();
    asio::async_write(socket_, asio::buffer(response_), [self](std::error_code, std::size_t) { self->answered(); });
  }

  void answered() {
    std::error_code ignored;
    // Tells the peer that the page is complete while the socket can still be read.
    socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    // Offered only once the page has been written, whether or not that worked.
    if (outcome_) {
      if (auto wait = wait_.lock()) wait->offer(std::move(*outcome_));
      outcome_.reset();
    }
    phase_ = Phase::lingering;
    auto self = shared_from_this();
    // The read deadline's timer serves again here, now to bound the lingering.
    deadline_.expires_after(context_->timings.linger);
    deadline_.async_wait([self](std::error_code ec) {
      if (!ec && self->phase_ == Phase::lingering) self->drop();
    });
    linger();
  }

  void linger() {
    auto self = shared_from_this();
    socket_.async_read_some(asio::buffer(piece_), [self](std::error_code ec, std::size_t n) {
      if (self->phase_ != Phase::lingering) return;
      self->lingered_ += n;
      // Ends on an error, on the peer's close, or once more than 65536 bytes have been dropped.
      if (ec || n == 0 || self->lingered_ > kMaxLingerBytes) return self->drop();
      self->linger();
    });
  }

  void drop() {
    // Comes first, so that the handlers which the cancel and the close complete see a closed
    // connection and do nothing. The object is destroyed when the last of them is gone.
    phase_ = Phase::closed;
    std::error_code ignored;
    deadline_.cancel();
    socket_.close(ignored);
  }

  Socket socket_;
  Timer deadline_;
  std::shared_ptr<const ReturnContext> context_;
  std::weak_ptr<LoopbackWait::Waiter> wait_;
  RequestLineReader reader_;
  std::array<char, kReadPiece> piece_{};
  std::string response_;
  std::optional<SignInOutcome> outcome_;
  std::size_t lingered_ = 0;
  Phase phase_ = Phase::reading;
};

}  // namespace

void LoopbackWait::Waiter::begin(std::shared_ptr<CancelSignal> cancel) {
  auto self = shared_from_this();
  deadline.expires_after(context->timings.wait);
  deadline.async_wait([self](std::error_code ec) {
    if (!ec) self->finish(WaitEnd{WaitEndKind::timed_out, {}});
  });
  // Weak, so a cancel signal that lives longer doesn't keep the Waiter alive.
  std::weak_ptr<Waiter> weak = self;
  cancel->on_fire([weak] {
    if (auto waiter = weak.lock()) {
      // Posted so that finish() runs on the strand, whichever thread fires the signal.
      asio::post(waiter->strand, [waiter] { waiter->finish(WaitEnd{WaitEndKind::cancelled, {}}); });
    }
  });
  accept_next();
}

void LoopbackWait::Waiter::accept_next() {
  auto self = shared_from_this();
  // Each new socket gets its own strand, so connections can run beside each other and beside the
  // listener. At most one accept is pending at a time.
  acceptor.async_accept(asio::make_strand(io), [self](std::error_code ec, Socket socket) {
    // finish() and close() end a pending accept, which lands here and must not start another.
    if (self->over) return;
    if (ec) {
      // A lasting failure (no descriptors left) would fail again at once:
      // pause on a timer so the wait neither spins nor stops seeing its
      // cancel, its time-out and its outcome.
      self->pause.expires_after(self->context->timings.accept_pause);
      self->pause.async_wait([self](std::error_code waited) {
        if (!waited && !self->over) self->accept_next();
      });
      return;
    }
    // Matched by the decrement that the connection's destructor posts.
    ++self->open;
    std::make_shared<ReturnConnection>(std::move(socket), self->context, self)->start();
    if (self->open < kMaxOpenConnections) {
      self->accept_next();
    } else {
      self->full = true;
    }
  });
}

void LoopbackWait::Waiter::connection_ended() {
  auto self = shared_from_this();
  asio::post(strand, [self] {
    if (self->open > 0) --self->open;
    // Only the first connection to end after the limit was hit restarts accepting. If two end
    // together, the second finds `full` already false, so no second accept is started.
    if (self->full && !self->over) {
      self->full = false;
      self->accept_next();
    }
  });
}

void LoopbackWait::Waiter::offer(SignInOutcome outcome) {
  auto self = shared_from_this();
  asio::post(strand, [self, outcome = std::move(outcome)]() mutable {
    self->finish(WaitEnd{WaitEndKind::returned, std::move(outcome)});
  });
}

// Must run on the strand, since the test and the setting of `over` aren't atomic.
void LoopbackWait::Waiter::finish(WaitEnd result) {
  if (over) return;  // a later outcome, cancel or time-out is dropped
  over = true;
  std::error_code ignored;
  acceptor.close(ignored);
  // The cancelled waits complete and release their shared_ptr to the Waiter.
  deadline.cancel();
  pause.cancel();
  // Wakes the thread blocked in wait(). Connections still open finish their pages on their own.
  end.set_value(std::move(result));
}

LoopbackWait::LoopbackWait(std::shared_ptr<Waiter> waiter, std::uint16_t port)
    : waiter_(std::move(waiter)), port_(port) {}

LoopbackWait::~LoopbackWait() { close(); }

std::unique_ptr<LoopbackWait> LoopbackWait::listen(asio::io_context& io) {
  auto waiter = std::make_shared<Waiter>(io);
  // Port 0 lets the system pick a free one, read back below from local_endpoint. The loopback
  // address keeps other machines out.
  const asio::ip::tcp::endpoint endpoint(asio::ip::make_address_v4("127.0.0.1"), 0);
  std::error_code ec;
  waiter->acceptor.open(endpoint.protocol(), ec);
  if (!ec) waiter->acceptor.bind(endpoint, ec);
  // From here on a browser can connect; before wait() is called it stays in the listen queue.
  if (!ec) waiter->acceptor.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return nullptr;
  const auto local = waiter->acceptor.local_endpoint(ec);
  if (ec || local.port() == 0) return nullptr;
  return std::unique_ptr<LoopbackWait>(new LoopbackWait(std::move(waiter), local.port()));
}

WaitEnd LoopbackWait::wait(std::shared_ptr<CancelSignal> cancel, std::string expected_state, CallbackPages pages,
                           const SignInTimings& timings) {
  // Set before begin() is posted, because begin() reads its timings and connections take a copy of
  // the pointer.
  waiter_->context =
      std::make_shared<const ReturnContext>(ReturnContext{std::move(expected_state), std::move(pages), timings});
  // A promise gives out its future once, so wait() can be called once for each object.
  auto ended = waiter_->end.get_future();
  asio::post(waiter_->strand, [waiter = waiter_, cancel = std::move(cancel)]() mutable { waiter->begin(cancel); });
  return ended.get();
}

void LoopbackWait::close() {
  if (!waiter_) return;
  // The handler holds its own shared_ptr, so the destructor can return before it has run. Calling
  // close() again is harmless.
  asio::post(waiter_->strand, [waiter = waiter_] {
    std::error_code ignored;
    waiter->acceptor.close(ignored);
    waiter->over = true;
  });
}

}  // namespace tessaloom::sign_in
