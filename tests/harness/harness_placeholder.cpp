// Keeps the harness library non-empty before the first helper lands.
namespace fw_test { int harness_placeholder = 0; }
