// filled in by the part that builds it
