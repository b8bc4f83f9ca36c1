// A program that never asks for its own version: its file must carry the marker all the same.
int main()
{
    return 0;
}
