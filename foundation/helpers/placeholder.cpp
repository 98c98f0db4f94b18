namespace helpers { int Placeholder() { return 1; } }
