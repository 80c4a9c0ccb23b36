// The sequence on its own thread, the window's thread answering (busy_window.h).
#include "shell/win32/busy_window.h"

#include <windows.h>

#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace starcz::win32 {
namespace {

constexpr ULONGLONG kProgressEveryMs = 15;

// Keys, mouse, the system menu's commands and a click posted to a button:
// what a player, or a program on their behalf, does to a window.
bool is_input(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK) ||
         (message >= WM_NCMOUSEHOVER && message <= WM_MOUSELEAVE) || message == WM_INPUT ||
         message == WM_SYSCOMMAND || message == BM_CLICK;
}

class Event {
 public:
  explicit Event(bool manual) : handle_(CreateEventW(nullptr, manual, FALSE, nullptr)) {
    if (handle_ == nullptr) throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
  }
  ~Event() { CloseHandle(handle_); }
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The window operations as the sequence's thread calls them. The progress
// values are kept here and drawn by the window's thread when it is due; every
// other operation waits until the window's thread has carried it out.
class Relay : public WindowOps {
 public:
  explicit Relay(WindowOps& window) : window_(window), max_(window.progress_max()), drawn_max_(max_) {}

  void set_status(const std::string& text) override {
    call([&] { window_.set_status(text); });
  }
  void set_progress_max(int max) override {
    std::lock_guard<std::mutex> lock(mutex_);
    max_ = max;
  }
  int progress_max() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return max_;
  }
  void set_progress_position(int position) override {
    std::lock_guard<std::mutex> lock(mutex_);
    position_ = position;
    has_position_ = true;
  }
  void hide_progress() override {
    call([&] { window_.hide_progress(); });
  }
  void disable_folder_button() override {
    call([&] { window_.disable_folder_button(); });
  }
  void disable_start_button() override {
    call([&] { window_.disable_start_button(); });
  }
  void show_message(const std::string& text) override {
    call([&] { window_.show_message(text); });
  }
  bool ask_yes_no(const std::string& text) override {
    bool yes = false;
    call([&] { yes = window_.ask_yes_no(text); });
    return yes;
  }
  void use_game_folder(const std::string& folder) override {
    call([&] { window_.use_game_folder(folder); });
  }

  // The window's thread until `finished` is set: carries out the requests,
  // keeps the progress bar up to date, answers Windows and drops input.
  void serve(HANDLE finished) {
    const HANDLE handles[] = {request_.get(), finished};
    bool quit = false;
    WPARAM quit_code = 0;
    for (;;) {
      const DWORD woke = MsgWaitForMultipleObjectsEx(2, handles, static_cast<DWORD>(kProgressEveryMs),
                                                     QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      if (woke == WAIT_OBJECT_0) {
        draw_progress();
        try {
          (*pending_)();
        } catch (...) {
          failure_ = std::current_exception();
        }
        SetEvent(reply_.get());
      } else if (woke == WAIT_OBJECT_0 + 1) {
        draw_progress();
        break;
      } else if (GetTickCount64() - drawn_at_ >= kProgressEveryMs) {
        draw_progress();
      }
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
          quit = true;
          quit_code = message.wParam;
        } else if (!is_input(message.message)) {
          DispatchMessageW(&message);
        }
      }
    }
    if (quit) PostQuitMessage(static_cast<int>(quit_code));
  }

 private:
  // On the sequence's thread: has the window's thread run f, and waits.
  void call(const std::function<void()>& f) {
    pending_ = &f;
    SetEvent(request_.get());
    WaitForSingleObject(reply_.get(), INFINITE);
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }

  // On the window's thread: the latest values, where they differ from the drawn ones.
  void draw_progress() {
    int max, position;
    bool has_position;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      max = max_;
      position = position_;
      has_position = has_position_;
    }
    if (max != drawn_max_) {
      window_.set_progress_max(max);
      drawn_max_ = max;
    }
    if (has_position && (!has_drawn_position_ || position != drawn_position_)) {
      window_.set_progress_position(position);
      drawn_position_ = position;
      has_drawn_position_ = true;
    }
    drawn_at_ = GetTickCount64();
  }

  WindowOps& window_;
  mutable std::mutex mutex_;
  int max_;
  int position_ = 0;
  bool has_position_ = false;
  // The window's thread's own.
  int drawn_max_;
  int drawn_position_ = 0;
  bool has_drawn_position_ = false;
  ULONGLONG drawn_at_ = 0;
  // One request at a time, from the sequence's thread to the window's.
  Event request_{false};
  Event reply_{false};
  const std::function<void()>* pending_ = nullptr;
  std::exception_ptr failure_;
};

}  // namespace

StartOutcome run_beside_window(WindowOps& window, const std::function<StartOutcome(WindowOps&)>& sequence) {
  Relay relay(window);
  Event finished(true);
  StartOutcome outcome;
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      outcome = sequence(relay);
    } catch (...) {
      failure = std::current_exception();
    }
    SetEvent(finished.get());
  });
  relay.serve(finished.get());
  worker.join();
  if (failure) std::rethrow_exception(failure);
  return outcome;
}

}  // namespace starcz::win32
