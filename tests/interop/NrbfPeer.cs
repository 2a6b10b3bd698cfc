// The C# side of the save-file interop tests and benchmark: the game's saved types, written
// and read with the real BinaryFormatter. Build it as Assembly-CSharp.exe so the library
// name in its files matches ours.
//
//   mono Assembly-CSharp.exe write FILE < values   writes the values as BinaryFormatter does
//   mono Assembly-CSharp.exe read FILE             prints the values a file deserializes to
//   mono Assembly-CSharp.exe bench N SHOP BOX      times N encodes and decodes of each file
//
// Values are whitespace-separated tokens; floats are their IEEE bits in hex so nothing is
// lost, strings are "s:" and the hex of their UTF-8, null is "null":
//   shop  FLOATS BOOLS BOOLS BOOL         (an array is "null" or its length and elements)
//   box   COUNT  { POSITION ROTATION itemIndex orderType quantity isOpen }*
//         POSITION: null | v x y z      ROTATION: null | q x y z w
//   order STRING LIST    LIST: null | capacity count { null | index quantity type delivered timer }*
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

namespace Tillwick.Quillfen
{
    public enum OrderType { Product, Furniture }

    [Serializable]
    public struct ShopSaveData
    {
        public float[] salePrices;
        public bool[] licenses;
        public bool[] expends;
        public bool cashierHire;
    }

    [Serializable]
    public class SerializableVector3
    {
        public float x, y, z;
    }

    [Serializable]
    public class SerializableQuaternion
    {
        public float x, y, z, w;
    }

    [Serializable]
    public struct BoxData
    {
        public SerializableVector3 position;
        public SerializableQuaternion rotation;
        public int itemIndex;
        public OrderType orderType;
        public int quantity;
        public bool isOpen;
    }

    [Serializable]
    public class OrderItemAsync
    {
        public int index;
        public int quantity;
        public OrderType type;
        public bool delivered;
        public int timer;
    }

    [Serializable]
    public class TillwickData
    {
        public string currentDateTime;
        public List<OrderItemAsync> orderedItems;
    }

    class Tokens
    {
        readonly string[] _items;
        int _next;
        public Tokens(string text) { _items = text.Split(new[] { ' ', '\t', '\r', '\n' }, StringSplitOptions.RemoveEmptyEntries); }
        public string Next() { if (_next >= _items.Length) throw new FormatException("input ends early"); return _items[_next++]; }
        public bool NextIsNull() { if (_next < _items.Length && _items[_next] == "null") { _next++; return true; } return false; }
        public int Int() { return int.Parse(Next()); }
        public bool Bool() { var t = Next(); if (t != "0" && t != "1") throw new FormatException("bad bool " + t); return t == "1"; }
        public float Float() { return BitConverter.ToSingle(BitConverter.GetBytes(Convert.ToUInt32(Next(), 16)), 0); }
        public string Str()
        {
            var t = Next();
            if (!t.StartsWith("s:")) throw new FormatException("bad string " + t);
            var bytes = new byte[(t.Length - 2) / 2];
            for (int i = 0; i < bytes.Length; i++) bytes[i] = Convert.ToByte(t.Substring(2 + 2 * i, 2), 16);
            return Encoding.UTF8.GetString(bytes);
        }
        public float[] Floats() { if (NextIsNull()) return null; var a = new float[Int()]; for (int i = 0; i < a.Length; i++) a[i] = Float(); return a; }
        public bool[] Bools() { if (NextIsNull()) return null; var a = new bool[Int()]; for (int i = 0; i < a.Length; i++) a[i] = Bool(); return a; }
    }

    class Printer
    {
        readonly StringBuilder _out = new StringBuilder();
        public void Add(string token) { if (_out.Length > 0) _out.Append(' '); _out.Append(token); }
        public void Int(int v) { Add(v.ToString()); }
        public void Bool(bool v) { Add(v ? "1" : "0"); }
        public void Float(float v) { Add(BitConverter.ToUInt32(BitConverter.GetBytes(v), 0).ToString("x8")); }
        public void Str(string s)
        {
            if (s == null) { Add("null"); return; }
            var sb = new StringBuilder("s:");
            foreach (var b in Encoding.UTF8.GetBytes(s)) sb.Append(b.ToString("x2"));
            Add(sb.ToString());
        }
        public void Floats(float[] a) { if (a == null) { Add("null"); return; } Int(a.Length); foreach (var v in a) Float(v); }
        public void Bools(bool[] a) { if (a == null) { Add("null"); return; } Int(a.Length); foreach (var v in a) Bool(v); }
        public override string ToString() { return _out.ToString(); }
    }

    public static class NrbfPeer
    {
        static object Parse(Tokens t)
        {
            switch (t.Next())
            {
                case "shop":
                    return new ShopSaveData { salePrices = t.Floats(), licenses = t.Bools(), expends = t.Bools(), cashierHire = t.Bool() };
                case "box":
                {
                    var boxes = new BoxData[t.Int()];
                    for (int i = 0; i < boxes.Length; i++)
                    {
                        if (!t.NextIsNull()) { t.Next(); boxes[i].position = new SerializableVector3 { x = t.Float(), y = t.Float(), z = t.Float() }; }
                        if (!t.NextIsNull()) { t.Next(); boxes[i].rotation = new SerializableQuaternion { x = t.Float(), y = t.Float(), z = t.Float(), w = t.Float() }; }
                        boxes[i].itemIndex = t.Int();
                        boxes[i].orderType = (OrderType)t.Int();
                        boxes[i].quantity = t.Int();
                        boxes[i].isOpen = t.Bool();
                    }
                    return boxes;
                }
                case "order":
                {
                    var data = new TillwickData();
                    if (!t.NextIsNull()) data.currentDateTime = t.Str();
                    if (!t.NextIsNull())
                    {
                        data.orderedItems = new List<OrderItemAsync>(t.Int());
                        int count = t.Int();
                        for (int i = 0; i < count; i++)
                        {
                            if (t.NextIsNull()) { data.orderedItems.Add(null); continue; }
                            data.orderedItems.Add(new OrderItemAsync { index = t.Int(), quantity = t.Int(), type = (OrderType)t.Int(), delivered = t.Bool(), timer = t.Int() });
                        }
                    }
                    return data;
                }
                default: throw new FormatException("unknown kind");
            }
        }

        static string Print(object value)
        {
            var p = new Printer();
            if (value is ShopSaveData)
            {
                var s = (ShopSaveData)value;
                p.Add("shop"); p.Floats(s.salePrices); p.Bools(s.licenses); p.Bools(s.expends); p.Bool(s.cashierHire);
            }
            else if (value is BoxData[])
            {
                var boxes = (BoxData[])value;
                p.Add("box"); p.Int(boxes.Length);
                foreach (var b in boxes)
                {
                    if (b.position == null) p.Add("null"); else { p.Add("v"); p.Float(b.position.x); p.Float(b.position.y); p.Float(b.position.z); }
                    if (b.rotation == null) p.Add("null"); else { p.Add("q"); p.Float(b.rotation.x); p.Float(b.rotation.y); p.Float(b.rotation.z); p.Float(b.rotation.w); }
                    p.Int(b.itemIndex); p.Int((int)b.orderType); p.Int(b.quantity); p.Bool(b.isOpen);
                }
            }
            else if (value is TillwickData)
            {
                var d = (TillwickData)value;
                p.Add("order"); p.Str(d.currentDateTime);
                if (d.orderedItems == null) p.Add("null");
                else
                {
                    p.Int(d.orderedItems.Count); p.Int(d.orderedItems.Count);
                    foreach (var o in d.orderedItems)
                    {
                        if (o == null) { p.Add("null"); continue; }
                        p.Int(o.index); p.Int(o.quantity); p.Int((int)o.type); p.Bool(o.delivered); p.Int(o.timer);
                    }
                }
            }
            else throw new FormatException("unexpected type " + (value == null ? "null" : value.GetType().FullName));
            return p.ToString();
        }

        // Nanoseconds per call, after a warm-up that lets the JIT settle.
        static double Time(int n, Action action)
        {
            for (int i = 0; i < Math.Max(10, n / 10); i++) action();
            var watch = Stopwatch.StartNew();
            for (int i = 0; i < n; i++) action();
            return watch.Elapsed.TotalMilliseconds * 1e6 / n;
        }

        static string Bench(int n, string path)
        {
            var formatter = new BinaryFormatter();
            var bytes = File.ReadAllBytes(path);
            object value;
            using (var input = new MemoryStream(bytes)) value = formatter.Deserialize(input);
            var output = new MemoryStream();
            double encode = Time(n, () => { output.SetLength(0); formatter.Serialize(output, value); });
            double decode = Time(n, () => { using (var input = new MemoryStream(bytes)) formatter.Deserialize(input); });
            return encode.ToString("F0") + " " + decode.ToString("F0");
        }

        public static int Main(string[] args)
        {
            try
            {
                if (args.Length == 2 && args[0] == "write")
                {
                    object value = Parse(new Tokens(Console.In.ReadToEnd()));
                    using (var file = File.Create(args[1])) new BinaryFormatter().Serialize(file, value);
                    return 0;
                }
                if (args.Length == 2 && args[0] == "read")
                {
                    object value;
                    using (var file = File.OpenRead(args[1])) value = new BinaryFormatter().Deserialize(file);
                    Console.WriteLine(Print(value));
                    return 0;
                }
                if (args.Length == 4 && args[0] == "bench")
                {
                    int n = int.Parse(args[1]);
                    Console.WriteLine(Bench(n, args[2]) + " " + Bench(Math.Max(1, n / 20), args[3]));
                    return 0;
                }
                Console.Error.WriteLine("usage: write FILE < values | read FILE | bench N SHOP BOX");
                return 2;
            }
            catch (Exception e)
            {
                Console.Error.WriteLine("error: " + e.GetType().Name + ": " + e.Message);
                return 1;
            }
        }
    }
}
