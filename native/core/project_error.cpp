/*
 * Builds the file-level errors, pairing a kind that code can test with the sentence the user
 * reads. The constructor is private, so callers pick a factory and cannot combine a kind with a
 * message meant for another; from_sqlite chooses between two of these factories.
 */
#include "project_error.h"

#include <sqlite3.h>

namespace ambarlis {

ProjectError ProjectError::file_not_found(const std::string& path) {
  return {Kind::file_not_found, "File tidak ditemukan: " + path};
}

ProjectError ProjectError::not_a_project() {
  return {Kind::not_a_project,
          "File ini bukan file proyek Ambarlis Redido Zori Air (.ambarlissda)."};
}

// Kept apart from not_a_project because the file does belong to a related application, which the
// message names.
ProjectError ProjectError::building_edition() {
  return {Kind::building_edition,
          "File ini adalah proyek Ambarlis Cipta Karya (.ambarlis). Database AHSP-nya berbeda, "
          "jadi tidak bisa dibuka di Ambarlis Redido Zori Air. Buka dengan aplikasi Ambarlis "
          "Cipta Karya."};
}

ProjectError ProjectError::road_edition() {
  return {Kind::road_edition,
          "File ini adalah proyek Ambarlis Bina Marga (.ambarlisbm). Database AHSP-nya berbeda, "
          "jadi tidak bisa dibuka di Ambarlis Redido Zori Air. Buka dengan aplikasi Ambarlis "
          "Bina Marga."};
}

// Takes the version as stored text, so the message can show it without parsing.
ProjectError ProjectError::newer_format(const std::string& stored_version) {
  return {Kind::newer_format, "File proyek dibuat dengan versi aplikasi yang lebih baru (format " +
                                  stored_version + "). Perbarui aplikasi Ambarlis Redido Zori Air."};
}

ProjectError ProjectError::destination_occupied() {
  return {Kind::destination_occupied, "Lokasi tujuan sudah berisi data lain."};
}

ProjectError ProjectError::file_system(const std::string& os_text) {
  return {Kind::file_system, "Gagal mengakses file: " + os_text};
}

ProjectError ProjectError::database(const std::string& sqlite_text) {
  return {Kind::database, "Gagal membaca/menulis file proyek: " + sqlite_text};
}

ProjectError ProjectError::from_sqlite(int primary_code, const std::string& sqlite_text) {
  // The file's content is no database at all, so SQLite's own text is dropped in favour of the
  // wrong-file message.
  if (primary_code == SQLITE_NOTADB) return not_a_project();
  return database(sqlite_text);
}

}  // namespace ambarlis
