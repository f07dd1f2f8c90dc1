// The holder of a set of precompiled headers (cmake/precompiled_headers.cmake): it compiles
// them once for the targets that reuse them.
