// Tells whether anything opened a FIFO for reading: such an open blocks until a writer comes.
// While the watch lives it tries, every few milliseconds, to open the FIFO for writing without
// blocking, which succeeds only while a reader waits; it then closes it again, so that the reader
// sees an empty file and goes on, and a test of code that blocks fails rather than hangs.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace tests {

class FifoWatch {
 public:
  explicit FifoWatch(std::string path)
      : path_(std::move(path)), thread_([this] {
          while (!stop_) {
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
              readerBlocked_ = true;
              ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
        }) {}
  ~FifoWatch() {
    stop_ = true;
    thread_.join();
  }
  FifoWatch(const FifoWatch&) = delete;
  FifoWatch& operator=(const FifoWatch&) = delete;

  bool readerBlocked() const { return readerBlocked_; }

 private:
  std::string path_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> readerBlocked_{false};
  std::thread thread_;
};

}  // namespace tests
