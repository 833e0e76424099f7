# The DNS-SD (Bonjour) client library; on Linux Avahi's dns_sd compatibility
# library (package libavahi-compat-libdnssd-dev). Defines DnsSd::DnsSd.
find_path(DnsSd_INCLUDE_DIR dns_sd.h PATH_SUFFIXES avahi-compat-libdns_sd)
find_library(DnsSd_LIBRARY NAMES dns_sd)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(DnsSd REQUIRED_VARS DnsSd_LIBRARY DnsSd_INCLUDE_DIR)
if(DnsSd_FOUND AND NOT TARGET DnsSd::DnsSd)
  add_library(DnsSd::DnsSd UNKNOWN IMPORTED)
  set_target_properties(DnsSd::DnsSd PROPERTIES
    IMPORTED_LOCATION "${DnsSd_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${DnsSd_INCLUDE_DIR}")
endif()
mark_as_advanced(DnsSd_INCLUDE_DIR DnsSd_LIBRARY)
