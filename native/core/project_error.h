// The error kind of every file-level operation. Its message is exactly what
// the user reads: commands hand it to the page unchanged.
#pragma once

#include <string>

#include "user_error.h"

namespace ambarlis {

class ProjectError : public UserError {
 public:
  enum class Kind {
    file_not_found,
    not_a_project,
    building_edition,
    road_edition,
    newer_format,
    destination_occupied,
    file_system,
    database,
  };

  static ProjectError file_not_found(const std::string& path);
  static ProjectError not_a_project();
  static ProjectError building_edition();
  static ProjectError road_edition();
  static ProjectError newer_format(const std::string& stored_version);
  static ProjectError destination_occupied();
  static ProjectError file_system(const std::string& os_text);
  static ProjectError database(const std::string& sqlite_text);
  // SQLITE_NOTADB becomes not-a-project; everything else is a database error.
  static ProjectError from_sqlite(int primary_code, const std::string& sqlite_text);

  Kind kind() const { return kind_; }

 private:
  ProjectError(Kind kind, const std::string& message) : UserError(message), kind_(kind) {}
  Kind kind_;
};

}  // namespace ambarlis
