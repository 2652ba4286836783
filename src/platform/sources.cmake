# The platform layer: what the library needs of the system. bstr, codepage,
# ... are what the library calls; on Linux the com_* files are the library's
# own BSTR, VARIANT and SAFEARRAY services, exported for hosts under the
# Windows names (on Windows, oleaut32 has them).
tolva_sources(platform
  settings.cpp
  PER_PLATFORM bstr codepage critical_section debug_output local_time sockets
  LINUX_ONLY com_bstr com_variant com_safearray)
