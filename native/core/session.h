// The project session: at most one open project behind one lock.
//
// Every command takes the lock once and holds it for its whole database work,
// so commands against the project run one at a time whatever thread brings
// them. A command that ends abnormally (anything but a ProjectError) while
// holding the lock marks the session broken: later commands refuse to touch
// a project whose state can no longer be trusted.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "project_error.h"
#include "project_file.h"
#include "user_error.h"

namespace ambarlis {

// Thrown when the session is broken; the dispatcher picks the message per command.
struct SessionBroken : std::runtime_error {
  SessionBroken() : std::runtime_error("session broken") {}
};

// Thrown when a command needs the open project and there is none.
struct NoProjectOpen : UserError {
  NoProjectOpen() : UserError("Belum ada file proyek yang dibuka.") {}
};

class Session {
 public:
  // Runs work(std::unique_ptr<Project>& slot) under the lock.
  template <typename Work>
  auto with_slot(Work&& work) -> decltype(work(std::declval<std::unique_ptr<Project>&>())) {
    std::lock_guard lock(mutex_);
    if (broken_) throw SessionBroken();
    try {
      return work(project_);
    } catch (const UserError&) {
      throw;
    } catch (const std::filesystem::filesystem_error&) {
      throw;
    } catch (...) {
      broken_ = true;
      throw;
    }
  }

  // Runs work(Project&) under the lock; refuses when no project is open.
  template <typename Work>
  auto with_project(Work&& work) -> decltype(work(std::declval<Project&>())) {
    return with_slot([&](std::unique_ptr<Project>& slot) {
      if (!slot) throw NoProjectOpen();
      return work(*slot);
    });
  }

  bool broken() {
    std::lock_guard lock(mutex_);
    return broken_;
  }

 private:
  std::mutex mutex_;
  std::unique_ptr<Project> project_;
  bool broken_ = false;
};

}  // namespace ambarlis
