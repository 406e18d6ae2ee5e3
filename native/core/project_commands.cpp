/*
 * Carries out the project commands against the one project held in the session's slot. Creating,
 * opening, saving under a new name and closing swap the slot's content, while reads and writes
 * borrow the project for the length of one lambda. Writes to entries and blobs share a pattern:
 * open a transaction, run the statements, stamp the updated time, commit. The recent list is
 * changed after the session call has returned, so it reflects work that succeeded.
 */
#include "project_commands.h"

#include "json_text.h"
#include "paths.h"
#include "recent_list.h"
#include "startup.h"

namespace fs = std::filesystem;

namespace ambarlis {

void ProjectCommands::install(std::unique_ptr<Project> project) {
  session_.with_slot([&](std::unique_ptr<Project>& slot) { slot = std::move(project); });
}

ProjectInfo ProjectCommands::project_new() {
  fs::path folder = recovery_folder(data_dir_);
  fs::path file = folder / ("proyek-" + std::to_string(now_ms()) + "." + project_extension);
  auto project = create_project(file);
  // Read before install, because the move leaves project empty.
  ProjectInfo info = project_info(*project);
  install(std::move(project));
  return info;
}

ProjectInfo ProjectCommands::project_open(const std::string& path) {
  // The location decides whether the project counts as untitled, since the caller passes nothing
  // but a path.
  bool untitled = in_recovery_folder(data_dir_, path);
  auto project = open_project(path, untitled);
  ProjectInfo info = project_info(*project);
  install(std::move(project));
  remember_project(data_dir_, info);
  return info;
}

ProjectInfo ProjectCommands::project_save_as(const std::string& path) {
  fs::path target(path);
  // "/x/plan" gains the project extension; "/x/plan.v2" already has one and stays as it is.
  if (!target.has_extension()) target += std::string(".") + project_extension;

  std::optional<fs::path> recovery_file;
  ProjectInfo info = session_.with_slot([&](std::unique_ptr<Project>& slot) {
    if (!slot) throw NoProjectOpen();
    // The copy reads the open project, so it runs under the lock; on failure the
    // session keeps the old project.
    if (slot->untitled()) recovery_file = slot->path();
    auto copy = copy_project_to(*slot, target);
    ProjectInfo copied = project_info(*copy);
    // Replaces and destroys the old Project once the copy is open and its info has been read.
    slot = std::move(copy);
    return copied;
  });
  if (recovery_file) {
    std::error_code ignored;
    // When the user saves onto the recovery file itself, that file is now the project and must
    // stay.
    if (!same_file(*recovery_file, target)) fs::remove(*recovery_file, ignored);
  }
  remember_project(data_dir_, info);
  return info;
}

void ProjectCommands::project_close(bool discard) {
  std::unique_ptr<Project> closing;
  // Taking the project out under the lock leaves the slot empty at once; the rest works on the
  // local pointer.
  session_.with_slot([&](std::unique_ptr<Project>& slot) { closing = std::move(slot); });
  if (!closing) return;
  const bool delete_file = discard && closing->untitled();
  const fs::path file = closing->path();
  // Destroying the project releases its database connection before the file is deleted; the path
  // and the untitled flag were read first for that reason.
  closing.reset();
  if (delete_file) fs::remove(file);  // throws the operating system's error
}

std::optional<ProjectInfo> ProjectCommands::info() {
  return session_.with_slot([&](std::unique_ptr<Project>& slot) -> std::optional<ProjectInfo> {
    if (!slot) return std::nullopt;
    return project_info(*slot);
  });
}

std::string ProjectCommands::entries_json(const std::string& prefix) {
  return session_.with_project([&](Project& project) {
    return with_project_errors([&] {
      // An empty prefix selects all rows. Prefix "a.b" matches "a.b" itself and, by comparing the
      // first 4 characters with "a.b.", also "a.b.c" but not "a.bc".
      auto select = project.db().cached(
          "SELECT ns,key,value FROM kv WHERE ?1='' OR ns=?1 OR "
          "substr(ns,1,length(?1)+1)=?1||'.' ORDER BY ns,key");
      select->bind(1, prefix);
      // Written as text directly: a project can hold tens of thousands of entries.
      std::string out = "[";
      while (select->step()) {
        // Longer than the opening bracket means an entry is already written; with no rows the
        // result is "[]".
        if (out.size() > 1) out += ',';
        out += "{\"ns\":";
        append_json_string(out, select->column_text_view(0));
        out += ",\"key\":";
        append_json_string(out, select->column_text_view(1));
        out += ",\"value\":";
        append_json_string(out, select->column_text_view(2));
        out += '}';
      }
      return out + "]";
    });
  });
}

void ProjectCommands::put(const std::vector<PutEntry>& entries) {
  session_.with_project([&](Project& project) {
    // An empty batch leaves the updated time alone.
    if (entries.empty()) return;
    const std::int64_t now = now_ms();
    with_project_errors([&] {
      Connection& db = project.db();
      Transaction transaction(db);
      auto upsert = db.cached(
          "INSERT INTO kv(ns,key,value,updated) VALUES(?1,?2,?3,?4) ON CONFLICT(ns,key) "
          "DO UPDATE SET value=excluded.value, updated=excluded.updated");
      auto erase = db.cached("DELETE FROM kv WHERE ns=?1 AND key=?2");
      for (const auto& entry : entries) {
        // Entries run in the given order, so if one key occurs twice the later entry decides, be
        // it a value or a delete.
        Statement& statement = entry.value ? *upsert : *erase;
        statement.bind_static(1, entry.ns).bind_static(2, entry.key);
        if (entry.value) statement.bind_static(3, *entry.value).bind(4, now);
        statement.run();
        statement.reset();
      }
      touch_updated(project, now);
      transaction.commit();
    });
  });
}

void ProjectCommands::replace_ns(const std::string& ns, const std::vector<KeyValue>& entries) {
  session_.with_project([&](Project& project) {
    const std::int64_t now = now_ms();
    with_project_errors([&] {
      Connection& db = project.db();
      Transaction transaction(db);
      // Matches the exact name: replacing "a" leaves "a.b" in place.
      auto erase = db.cached("DELETE FROM kv WHERE ns=?1");
      erase->bind(1, ns);
      erase->run();
      // A plain insert: the old rows are gone, so a conflict can only come from a key repeated
      // within entries, and that breaks the primary key.
      auto insert = db.cached("INSERT INTO kv(ns,key,value,updated) VALUES(?1,?2,?3,?4)");
      for (const auto& [key, value] : entries) {
        insert->bind_static(1, ns).bind_static(2, key).bind_static(3, value).bind(4, now);
        insert->run();
        insert->reset();
      }
      touch_updated(project, now);
      transaction.commit();
    });
  });
}

void ProjectCommands::set_title(const std::string& title) {
  ProjectInfo info = session_.with_project([&](Project& project) {
    with_project_errors([&] {
      auto upsert = project.db().cached(
          "INSERT INTO meta(key,value) VALUES(?1,?2) ON CONFLICT(key) DO UPDATE SET "
          "value=excluded.value");
      upsert->bind(1, std::string_view("title")).bind(2, title);
      upsert->run();
    });
    // Read under the same lock as the write, so info carries the new title to the recent list.
    return project_info(project);
  });
  retitle_recent(data_dir_, info);
}

void ProjectCommands::put_blob(const std::string& ns, const std::string& key,
                               const std::optional<std::string>& data) {
  session_.with_project([&](Project& project) {
    const std::int64_t now = now_ms();
    with_project_errors([&] {
      Connection& db = project.db();
      Transaction transaction(db);
      if (data) {
        auto upsert = db.cached(
            "INSERT INTO blobs(ns,key,data,updated) VALUES(?1,?2,?3,?4) ON CONFLICT(ns,key) "
            "DO UPDATE SET data=excluded.data, updated=excluded.updated");
        upsert->bind(1, ns).bind(2, key).bind_blob(3, *data).bind(4, now);
        upsert->run();
      } else {
        auto erase = db.cached("DELETE FROM blobs WHERE ns=?1 AND key=?2");
        erase->bind(1, ns).bind(2, key);
        erase->run();
      }
      touch_updated(project, now);
      transaction.commit();
    });
  });
}

std::string ProjectCommands::get_blob(const std::string& ns, const std::string& key) {
  return session_.with_project([&](Project& project) {
    return with_project_errors([&] {
      auto select = project.db().cached("SELECT data FROM blobs WHERE ns=?1 AND key=?2");
      select->bind(1, ns).bind(2, key);
      // A missing blob reads as an empty string, not as an error.
      return select->step() ? select->column_blob(0) : std::string();
    });
  });
}

}  // namespace ambarlis
