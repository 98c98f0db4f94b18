namespace core { int Placeholder() { return 1; } }
