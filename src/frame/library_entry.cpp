// The shared library is tolva_core linked whole; its exports are chosen by
// TOLVA64.def (Windows) and tolva64.map (Linux).
