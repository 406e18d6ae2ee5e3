// The program's configuration: the one place that names the product.
#pragma once

namespace ambarlis::config {

inline constexpr const char* product_name = "Ambarlis Redido Zori Air";
inline constexpr const char* version = "2.1.0";
inline constexpr const char* description =
    "Ambarlis Redido Zori Air - aplikasi desktop RAB/HPS bidang sumber daya air AHSP SDA";
// Reverse-domain identifier; also names the application data folder.
inline constexpr const char* application_id = "id.ambarlis.redidozoriair";
inline constexpr const char* window_label = "main";
inline constexpr const char* window_page = "index.html";
inline constexpr const char* window_title = "Ambarlis Redido Zori Air";
inline constexpr int window_width = 1440;
inline constexpr int window_height = 900;
inline constexpr int window_min_width = 1024;
inline constexpr int window_min_height = 640;

}  // namespace ambarlis::config
